#pragma once

#include "CZUBViewFace.h"
#include "ZUBEngineView.h"

namespace Quendra {

// The engine face (ZUBEngineTextEdit) of the toolkit text views, the peer of a text label or a
// text-edit control. View is CZUBTextLabelWrapper or CZUBTextEditWrapper; the two differ only
// in notifyValueChanged and takeFocus, which the face hands to the view's faceNotifyValueChanged
// and faceTakeFocus. The face owns the engine control. GUI thread only.
template <class View> class CZUBTextViewFace final : public ZUBEngineTextEdit, public CZUBViewFace
{
public:
    CZUBTextViewFace(View& owner, ZUBBaseControl* control) : ZUBEngineTextEdit(control), owner(owner) {}

    void invalidate() override;
    void notifyValueChanged() override;
    void setTooltip(const char* text) override;
    void setBackColour(const ZUBColour& colour) override;
    void setValue(double value) override;
    void setViewSize(const ZUBRect& rect) override;
    bool isAttached() override;
    ZUBOffscreenContext* createOffscreenContext(double, double) override { return nullptr; }
    void setTag(int32_t tag) override;
    int32_t getTag() override;
    void setMouseableArea(const ZUBRect&) override {}
    void setText(const char* text) override;
    void setFont(ZUBFont* font) override;
    void setFontColour(const ZUBColour& colour) override;
    void takeFocus() override;
    void reservedStyle16() override {}
    bool reservedStyle17() override { return false; }
    void setExtraColour1(const ZUBColour&) override {}
    void setExtraColour2(const ZUBColour&) override {}
    void setExtraColour3(const ZUBColour&) override {}
    void setExtraColour4(const ZUBColour&) override {}
    void setExtraWidth(double) override {}
    void setExtraOffset(const ZUBPoint&) override {}
    void reservedStyle24() override {}
    void setStyle(int32_t style) override;

    VSTGUI::CView* getToolkitView() override;

private:
    View& owner;
};

} // namespace Quendra
