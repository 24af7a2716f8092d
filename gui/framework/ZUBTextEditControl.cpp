/*
 * Keeps the text the user typed in an editable field and its optional styling; each colour slot is
 * flagged when set, so a slot that was never set reads as null.
 */
#include "ZUBTextEditControl.h"

#include "ZUBEngineView.h"
#include "ZUBTextCopy.h"

#include <cstring>

ZUBTextEditControl::ZUBTextEditControl(const ZUBRect& rect, int32_t tag, int32_t alignment)
    : ZUBTextLabel(rect, tag, alignment, kZUBKindTextEdit)
{
}

void ZUBTextEditControl::onTextEdited(const char* newText)
{
    // A nested call made while the peer is being updated returns at once, so previousText keeps
    // the text from before the outer edit.
    if (inTextEdited)
        return;
    inTextEdited = true;
    if (peer)
        static_cast<ZUBEngineTextEdit*>(peer)->setText(newText);
    std::memcpy(previousText, text, kTextSize);
    copyTextCut(text, kTextSize, newText);
    inTextEdited = false;
}

void ZUBTextEditControl::setExtraColour(int32_t slot, const ZUBColour& colour)
{
    if (slot < 0 || slot > 3)
        return;
    extraColours[slot] = colour;
    hasExtraColour[slot] = true;
}

const ZUBColour* ZUBTextEditControl::getExtraColour(int32_t slot) const
{
    if (slot < 0 || slot > 3 || !hasExtraColour[slot])
        return nullptr;
    return &extraColours[slot];
}
