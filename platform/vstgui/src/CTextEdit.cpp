/*
 * Adds single-line editing to a text label. Taking focus starts editing a copy of the text, with a
 * cursor counted in UTF-8 bytes. Keys change that copy, losing focus or pressing Return commits
 * it, and Escape throws it away. While editing, draw shows the copy with a caret.
 */
#include "vstgui/CTextEdit.h"

#include "FontSystem.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"

#include <cmath>

namespace VSTGUI {

namespace {

// Encodes a code point as 1 to 4 UTF-8 bytes; U+00E9 becomes 0xC3 0xA9. The caller filters out
// surrogates and values above 0x10FFFF.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// Start of the code point that ends at pos.
size_t previousBoundary(const std::string& s, size_t pos)
{
    if (pos == 0)
        return 0;
    size_t p = pos - 1;
    // Steps back over continuation bytes of the form 10xxxxxx.
    while (p > 0 && (static_cast<uint8_t>(s[p]) & 0xc0) == 0x80)
        --p;
    return p;
}

size_t nextBoundary(const std::string& s, size_t pos)
{
    // At or past the end, the boundary is the end.
    if (pos >= s.size())
        return s.size();
    FontSystem::nextCodePoint(s, pos);
    return pos;
}

} // namespace

CTextEdit::CTextEdit(const CRect& rect, IControlListener* l, int32_t t, const char* txt, CBitmap* background,
                     int32_t s)
    : CTextLabel(rect, l, t, txt, background, s)
{
    setWantsFocus(true);
}

CMouseEventResult CTextEdit::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    (void)where;
    // Only a left click on a view without focus starts editing, so clicks during an edit do not
    // restart it; with the double-click style, a double click is needed.
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (!frame || frame->getFocusView() == this)
        return kMouseEventNotHandled;
    if ((getStyle() & kDoubleClickStyle) && !buttons.isDoubleClick())
        return kMouseEventNotHandled;
    frame->setFocusView(this);
    return kMouseEventHandledNoMoreEvents;
}

void CTextEdit::takeFocus()
{
    // Editing starts on a copy with the cursor at its end, measured in bytes.
    editText = getText();
    cursor = editText.size();
    editingText = true;
    setDirty(true);
}

void CTextEdit::looseFocus()
{
    // Losing focus commits, but only when the text has changed.
    finishEditing(true, false);
}

void CTextEdit::finishEditing(bool confirm, bool always)
{
    // editingText is cleared before anything else, so the looseFocus caused by clearing focus at
    // the end returns here at once.
    if (!editingText)
        return;
    SharedPointer<CTextEdit> guard(this);
    editingText = false;
    const std::string result = editText;
    editText.clear();
    cursor = 0;
    // Return commits and sends valueChanged even for unchanged text; focus loss only does so when
    // the text differs.
    if (confirm && (always || result != getText())) {
        setText(result.c_str());
        valueChanged();
    }
    // endEdit is sent only when an edit was begun.
    if (isEditing())
        endEdit();
    setDirty(true);
    // Return and Escape end the focus too; a focus change has already taken it away.
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
}

int32_t CTextEdit::onKeyDown(const KeyCode& key)
{
    if (!editingText)
        return -1;
    switch (key.virt) {
    case kVirtualKeyReturn:
        finishEditing(true, true);
        return 1;
    case kVirtualKeyEscape:
        finishEditing(false, false);
        return 1;
    case kVirtualKeyBack:
        if (cursor > 0) {
            // Backspace removes the whole code point before the cursor.
            const size_t start = previousBoundary(editText, cursor);
            editText.erase(start, cursor - start);
            cursor = start;
        }
        break;
    case kVirtualKeyDelete:
        if (cursor < editText.size())
            editText.erase(cursor, nextBoundary(editText, cursor) - cursor);
        break;
    case kVirtualKeyLeft:
        cursor = previousBoundary(editText, cursor);
        break;
    case kVirtualKeyRight:
        cursor = nextBoundary(editText, cursor);
        break;
    case kVirtualKeyHome:
        cursor = 0;
        break;
    case kVirtualKeyEnd:
        cursor = editText.size();
        break;
    case kVirtualKeyNone:
        // Control characters, DEL, values beyond Unicode, surrogates and modified keys return -1,
        // so they pass on unhandled.
        if (key.character < 0x20 || key.character == 0x7f || key.character > 0x10ffff ||
            (key.character >= 0xd800 && key.character <= 0xdfff) ||
            (key.modifiers & (kControl | kAlt | kApple)))
            return -1;
        {
            std::string encoded;
            appendUtf8(encoded, key.character);
            editText.insert(cursor, encoded);
            cursor += encoded.size();
        }
        break;
    default:
        // Any other virtual key is not handled.
        return -1;
    }
    // Every handled key marks the view dirty and returns 1, even one that changed nothing, such as
    // Backspace at position 0.
    setDirty(true);
    return 1;
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!editingText) {
        CTextLabel::draw(context);
        return;
    }
    if (!context || (getStyle() & kNoDrawStyle))
        return;
    drawBack(context);
    drawPlatformText(context, editText.c_str());
    // Cursor: a line after the text before it.
    CRect r = getViewSize();
    r.inset(getTextInset().x, getTextInset().y);
    context->setFont(getFont());
    const std::string before = editText.substr(0, cursor);
    const CCoord full = context->getStringWidth(editText.c_str());
    const CCoord head = context->getStringWidth(before.c_str());
    // A negative width from the context means no caret is drawn.
    if (full < 0 || head < 0)
        return;
    // Centred by default: with a width of 100 and text 40 wide, the text starts 30 from the left,
    // and the width before the cursor is then added.
    CCoord x = r.left + (r.getWidth() - full) / 2;
    if (getHoriAlign() == kLeftText)
        x = r.left;
    else if (getHoriAlign() == kRightText)
        x = r.right - full;
    x += head;
    // The caret is the font's height, or the full inset height when there is no font.
    const CCoord h = getFont() ? getFont()->getSize() : r.getHeight();
    const CCoord top = r.top + (r.getHeight() - h) / 2;
    context->setFrameColor(getFontColor());
    context->setLineWidth(1);
    // The caret is snapped to a whole x coordinate.
    context->drawLine(CPoint(std::floor(x), top), CPoint(std::floor(x), top + h));
}

} // namespace VSTGUI
