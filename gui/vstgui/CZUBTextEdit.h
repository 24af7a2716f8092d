#pragma once

#include "CZUBTextViewFace.h"

#include "vstgui/CTextEdit.h"

class ZUBMasterGraphicalEngine;

namespace Quendra {

// The toolkit text field as the editor draws it: filled with its back colour, then the text as
// the label draws it (the text being typed while editing).
class CZUBTextEdit2 : public VSTGUI::CTextEdit
{
public:
    CZUBTextEdit2(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag)
        : VSTGUI::CTextEdit(size, listener, tag, nullptr, nullptr, 0)
    {
    }

    void draw(VSTGUI::CDrawContext* context) override;
};

// The text field view made for a text-edit control (kind 11). A press asks the window to redraw
// whole; a confirmed text goes to the control's onTextEdited before the listener hears of it.
// Owns the engine control.
class CZUBTextEditWrapper : public CZUBTextEdit2
{
public:
    CZUBTextEditWrapper(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                        ZUBMasterGraphicalEngine* engine, ZUBBaseControl* control);

    VSTGUI::CMouseEventResult onMouseDown(const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    void valueChanged() override;

    ZUBEngineTextEdit* getEngineView() { return &face; }
    ZUBBaseControl* getEngineControl() const { return face.getEngineControl(); }

    // The listener hears of the field without the edited-text path of valueChanged.
    void faceNotifyValueChanged();
    // Begin edit, focus: editing starts.
    void faceTakeFocus();

private:
    void invalidateWindow();

    ZUBMasterGraphicalEngine* engine;
    CZUBTextViewFace<CZUBTextEditWrapper> face;
};

} // namespace Quendra
