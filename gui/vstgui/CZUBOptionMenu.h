#pragma once

#include "CZUBViewFace.h"
#include "ZUBEngineView.h"

#include "vstgui/COptionMenu.h"

namespace Quendra {

// The toolkit option menu as the editor draws it: only its background bitmap, from the back
// offset at opacity 1; no text, no frame.
class CZUBOptionMenu : public VSTGUI::COptionMenu
{
public:
    CZUBOptionMenu(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* background)
        : VSTGUI::COptionMenu(size, listener, tag, background, 0)
    {
    }

    void draw(VSTGUI::CDrawContext* context) override;
};

// The option menu view made for an option-menu control (kind 12), with its engine face
// (ZUBEngineOptionMenu). Owns the engine control. GUI thread only.
class CZUBOptionMenuWrapper : public CZUBOptionMenu
{
public:
    CZUBOptionMenuWrapper(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                          VSTGUI::CBitmap* background, ZUBBaseControl* control);

    ZUBEngineOptionMenu* getEngineView() { return &face; }
    ZUBBaseControl* getEngineControl() const { return face.getEngineControl(); }

private:
    class MenuFace final : public ZUBEngineOptionMenu, public CZUBViewFace
    {
    public:
        MenuFace(CZUBOptionMenuWrapper& owner, ZUBBaseControl* control)
            : ZUBEngineOptionMenu(control), owner(owner)
        {
        }

        void invalidate() override;
        void notifyValueChanged() override;
        void setTooltip(const char* text) override;
        void setBackColour(const ZUBColour&) override {}
        void setValue(double value) override;
        void setViewSize(const ZUBRect& rect) override;
        bool isAttached() override;
        ZUBOffscreenContext* createOffscreenContext(double, double) override { return nullptr; }
        void setTag(int32_t tag) override;
        int32_t getTag() override;
        void setMouseableArea(const ZUBRect&) override {}
        void addEntry(const char* title, int32_t index, int32_t type) override;
        void setEntryTitle(const char* title, int32_t index) override;
        void selectEntry(int32_t index) override;
        int32_t getCurrentIndex() override;
        const char* getEntryTitle(int32_t index) override;
        int32_t getEntryCount() override;
        bool removeEntry(int32_t index) override;
        bool removeAllEntries() override;
        bool isPopupOpen() override;
        void popup() override;
        void reservedMenu22() override {}
        VSTGUI::CView* getToolkitView() override { return &owner; }

        int32_t entryCounter = 0; // index given to entries added with index < 0

    private:
        CZUBOptionMenuWrapper& owner;
    };

    MenuFace face;
};

} // namespace Quendra
