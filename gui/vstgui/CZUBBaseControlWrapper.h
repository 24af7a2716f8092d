#pragma once

#include "CZUBDrawContextFace.h"
#include "CZUBViewFace.h"
#include "ZUBEngineView.h"

#include "vstgui/CControl.h"

class ZUBBaseControl;
class ZUBMasterGraphicalEngine;

namespace Quendra {

// The toolkit control that shows one engine control (every kind but text and menu controls).
// It lends the engine control two faces: its peer (ZUBEngineView) and, for the length of one
// draw call, the drawing surface (ZUBDrawContext) over the toolkit's current context. It owns
// the engine control: destroying the view deletes it. GUI thread only.
class CZUBBaseControlWrapper : public VSTGUI::CControl, public CZUBDrawContextFace<ZUBDrawContext>
{
public:
    // engine: the window told of presses on controls that ask for host clicks (may be null).
    CZUBBaseControlWrapper(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                           ZUBMasterGraphicalEngine* engine, ZUBBaseControl* control);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(const VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(const VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(const VSTGUI::CPoint& where,
                                             const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(const VSTGUI::CPoint& where,
                                            const VSTGUI::CButtonState& buttons) override;
    // The press's release will not come: the engine control hears the release at the last point
    // this view saw, with no button held, and an edit it still has open ends (one begin, one
    // end per gesture, whatever cut it short).
    void onMouseCancel() override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    VSTGUI::CDrawContext* getToolkitContext() const override { return current; }
    ZUBEngineView* getEngineView() { return &face; }
    ZUBBaseControl* getEngineControl() const { return face.getEngineControl(); }

    // A new offscreen surface for the engine control (see ZUBEngineView::createOffscreenContext).
    ZUBOffscreenContext* createOffscreenContext(double width, double height);
    // The window's pointer shape (see ZUBEngineView::setCursor).
    void setCursor(int32_t cursor);

private:
    class ViewFace final : public ZUBEngineView, public CZUBViewFace
    {
    public:
        ViewFace(CZUBBaseControlWrapper& owner, ZUBBaseControl* control)
            : ZUBEngineView(control), owner(owner)
        {
        }
        void invalidate() override;
        void notifyValueChanged() override;
        void notifyBeginEdit() override;
        void notifyEndEdit() override;
        void setTooltip(const char* text) override;
        void setBackColour(const ZUBColour&) override {}
        void setValue(double value) override;
        void setViewSize(const ZUBRect& rect) override;
        bool isAttached() override;
        ZUBOffscreenContext* createOffscreenContext(double width, double height) override;
        void setTag(int32_t tag) override;
        int32_t getTag() override;
        void setMouseableArea(const ZUBRect& rect) override;
        void setCursor(int32_t cursor) override { owner.setCursor(cursor); }
        VSTGUI::CView* getToolkitView() override { return &owner; }

    private:
        CZUBBaseControlWrapper& owner;
    };

    // Moves, release, enter and exit: the engine control's answer, 1 handled, else not handled.
    template <class Handler>
    VSTGUI::CMouseEventResult forwardMouse(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                           Handler handler);

    // The frame of the window the view belongs to, attached or not (its container may be an
    // overlay that is off the window for now); null when there is none.
    VSTGUI::CFrame* windowFrame() const;

    VSTGUI::CDrawContext* current = nullptr;
    ZUBMasterGraphicalEngine* engine;
    VSTGUI::CPoint lastMousePoint; // of the last press or move that reached the view
    ViewFace face; // last: destroyed first, deleting the engine control before the toolkit parts
};

} // namespace Quendra
