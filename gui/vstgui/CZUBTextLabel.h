#pragma once

#include "CZUBTextViewFace.h"

#include "vstgui/CTextLabel.h"

namespace Quendra {

// The toolkit text label as the editor draws it: only the text (the shortened text when the
// toolkit made one), without background or frame.
class CZUBTextLabel : public VSTGUI::CTextLabel
{
public:
    explicit CZUBTextLabel(const VSTGUI::CRect& size) : VSTGUI::CTextLabel(size, nullptr, nullptr, 0) {}

    void draw(VSTGUI::CDrawContext* context) override;
};

// The text label view made for a ZUBTextLabel: no listener, tag -1. Owns the engine control.
class CZUBTextLabelWrapper : public CZUBTextLabel
{
public:
    CZUBTextLabelWrapper(const VSTGUI::CRect& size, ZUBBaseControl* control);

    ZUBEngineTextEdit* getEngineView() { return &face; }
    ZUBBaseControl* getEngineControl() const { return face.getEngineControl(); }

    // A label reports nothing and takes no focus.
    void faceNotifyValueChanged() {}
    void faceTakeFocus() {}

private:
    CZUBTextViewFace<CZUBTextLabelWrapper> face;
};

} // namespace Quendra
