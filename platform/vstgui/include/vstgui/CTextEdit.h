#pragma once

// A text field: a label that the user edits with the keyboard once it has the frame's focus.
// Keys: characters insert at the cursor, Back/Delete remove, Left/Right/Home/End move, Return
// confirms, Escape cancels. A confirmed edit sets the text and calls valueChanged().
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CTextLabel.h"

namespace VSTGUI {

class CTextEdit : public CTextLabel
{
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Left button, not yet the focus view (and, with kDoubleClickStyle, a double click): the field
    // becomes the frame's focus view and answers kMouseEventHandledNoMoreEvents; otherwise
    // kMouseEventNotHandled.
    CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(const KeyCode& key) override;

    // Starts editing with the current text and the cursor at its end.
    void takeFocus() override;
    // Ends editing: a changed text is confirmed; an open edit (beginEdit) is ended.
    void looseFocus() override;

    bool isEditingText() const { return editingText; }
    const std::string& getEditText() const { return editText; }
    // Cursor position in bytes of the edit text.
    size_t getCursor() const { return cursor; }

    void draw(CDrawContext* context) override;

private:
    void finishEditing(bool confirm, bool always);

    std::string editText;
    size_t cursor = 0;
    bool editingText = false;
};

} // namespace VSTGUI
