/*
 * Holds a label's text, colour and one font reference, and passes each change on to the toolkit
 * view (peer) when one exists. scaleSize keeps the first font as an unscaled base with its own
 * reference, so repeated scales start from it instead of compounding.
 */
#include "ZUBTextLabel.h"

#include "ZUBEngineView.h"
#include "ZUBGuiGlobals.h"
#include "ZUBResource.h"
#include "ZUBTextCopy.h"

ZUBTextLabel::ZUBTextLabel(const ZUBRect& rect, int32_t tag, int32_t alignment)
    : ZUBTextLabel(rect, tag, alignment, kZUBKindTextLabel)
{
}

ZUBTextLabel::ZUBTextLabel(const ZUBRect& rect, int32_t tag, int32_t alignment, int32_t kind)
    : ZUBBaseControl(rect, tag, nullptr, kind), font(gFontLabel), alignment(alignment)
{
    if (font)
        font->remember();
}

ZUBTextLabel::~ZUBTextLabel()
{
    if (font)
        font->forget();
    if (unscaledFont)
        unscaledFont->forget();
}

void ZUBTextLabel::setText(const char* newText)
{
    if (peer)
        static_cast<ZUBEngineTextEdit*>(peer)->setText(newText);
    copyTextCut(text, kTextSize, newText);
}

void ZUBTextLabel::setFont(ZUBFont* newFont)
{
    if (!newFont)
        return;
    // Take the new reference first: setting the font a label already holds must not free it.
    newFont->remember();
    if (font)
        font->forget();
    font = newFont;
    if (peer)
        static_cast<ZUBEngineTextEdit*>(peer)->setFont(font);
}

void ZUBTextLabel::setFontColour(const ZUBColour& colour)
{
    if (peer)
        static_cast<ZUBEngineTextEdit*>(peer)->setFontColour(colour);
    fontColour = colour;
}

void ZUBTextLabel::scaleSize(double factor)
{
    ZUBBaseControl::scaleSize(factor);
    if (!unscaledFont) {
        if (!font)
            return;
        // Kept with a reference of its own: every later scale starts from it.
        unscaledFont = font;
        unscaledFont->remember();
    }
    // Example: a base of 12 points with factor 1.5 gives 18 points; a later factor of 2 gives 24,
    // not 36.
    ZUBFont* scaled = createZUBFont(unscaledFont->getName(), unscaledFont->getSize() * factor);
    // When the font cannot be made, the current font stays in use.
    if (!scaled)
        return;
    // Releases the label's reference to the previous font; the base keeps alive through
    // unscaledFont's own reference even when both pointed at the same object.
    if (font)
        font->forget();
    font = scaled;
    if (peer)
        static_cast<ZUBEngineTextEdit*>(peer)->setFont(font);
}
