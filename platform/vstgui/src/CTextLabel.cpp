/*
 * Provides the text display controls. truncateText shortens UTF-8 text to a width, putting an
 * ellipsis at its head or tail, by a binary search over code-point boundaries. CParamDisplay holds
 * the font, colours, alignment, inset and style, marks itself dirty when any of them changes, and
 * draws its background and value. CTextLabel keeps its text together with a cached truncated form,
 * recalculated whenever the text, mode, size or drawing style changes.
 */
#include "vstgui/CTextLabel.h"

#include "FontSystem.h"
#include "vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VSTGUI {

namespace {

const char kEllipsis[] = "...";

// Byte offsets of the code point boundaries of utf8 (0 and size included).
std::vector<size_t> boundaries(const std::string& utf8)
{
    // For "aé", the boundaries are {0,1,3}.
    std::vector<size_t> result{0};
    size_t pos = 0;
    while (pos < utf8.size()) {
        FontSystem::nextCodePoint(utf8, pos);
        result.push_back(pos);
    }
    return result;
}

} // namespace

std::string truncateText(const std::string& utf8, const CFontDesc* font, CCoord fontSize, CCoord maxWidth,
                         bool atHead)
{
    // Without a font, a positive size or a resolvable face, the text is returned unchanged.
    if (!font || fontSize <= 0)
        return utf8;
    FontSystem::Face* face = FontSystem::resolve(font->getName(), font->getStyle());
    if (!face)
        return utf8;
    const auto width = [&](const std::string& s) { return FontSystem::measure(face, fontSize, s.c_str()); };
    if (width(utf8) <= maxWidth)
        return utf8;
    // When even the ellipsis does not fit, the result is empty.
    if (width(kEllipsis) > maxWidth)
        return {};
    const std::vector<size_t> cuts = boundaries(utf8);
    // Binary search for the most code points that fit together with the ellipsis.
    size_t lo = 0, hi = cuts.size() - 1;
    while (lo < hi) {
        // mid rounds up so that lo = mid always makes progress; lo 2 and hi 3 give mid 3. In head
        // mode, the last mid code points are kept, so for "abcd" with mid 2, "cd" is kept.
        const size_t mid = (lo + hi + 1) / 2;
        const std::string candidate = atHead ? kEllipsis + utf8.substr(cuts[cuts.size() - 1 - mid])
                                             : utf8.substr(0, cuts[mid]) + kEllipsis;
        if (width(candidate) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A result of lo = 0 leaves only the ellipsis.
    return atHead ? kEllipsis + utf8.substr(cuts[cuts.size() - 1 - lo])
                  : utf8.substr(0, cuts[lo]) + kEllipsis;
}

// --- CParamDisplay ---

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* background, int32_t s)
    : CParamDisplay(rect, nullptr, -1, background, s)
{
}

CParamDisplay::CParamDisplay(const CRect& rect, IControlListener* l, int32_t t, CBitmap* background,
                             int32_t s)
    : CControl(rect, l, t, background), style(s)
{
    // The default font is retained and released in the destructor.
    font = getDefaultFont();
    font->remember();
}

CParamDisplay::~CParamDisplay()
{
    if (font)
        font->forget();
}

void CParamDisplay::setFont(CFontDesc* newFont)
{
    // A null font is ignored. The new font is retained before the old one is released, so passing
    // the current font is harmless.
    if (!newFont)
        return;
    newFont->remember();
    if (font)
        font->forget();
    font = newFont;
    drawStyleChanged();
}

void CParamDisplay::setFontColor(const CColor& colour)
{
    if (colour == fontColor)
        return;
    fontColor = colour;
    drawStyleChanged();
}

void CParamDisplay::setBackColor(const CColor& colour)
{
    if (colour == backColor)
        return;
    backColor = colour;
    drawStyleChanged();
}

void CParamDisplay::setFrameColor(const CColor& colour)
{
    if (colour == frameColor)
        return;
    frameColor = colour;
    drawStyleChanged();
}

void CParamDisplay::setHoriAlign(int32_t align)
{
    // An unknown alignment is ignored.
    if (align != kLeftText && align != kCenterText && align != kRightText)
        return;
    if (align == horiAlign)
        return;
    horiAlign = align;
    drawStyleChanged();
}

void CParamDisplay::setStyle(int32_t newStyle)
{
    // The toolkit bit is always kept from the current style, whatever newStyle says.
    const int32_t s = (newStyle & ~kToolkitStyleBit) | (style & kToolkitStyleBit);
    if (s == style)
        return;
    style = s;
    drawStyleChanged();
}

void CParamDisplay::setTextInset(const CPoint& inset)
{
    if (inset == textInset)
        return;
    textInset = inset;
    drawStyleChanged();
}

void CParamDisplay::setValue(float v)
{
    const float old = getValue();
    CControl::setValue(v);
    // The view is marked dirty only when the stored value actually changed after
    // CControl::setValue.
    if (getValue() != old)
        setDirty(true);
}

// This is the virtual hook every style setter calls; CTextLabel overrides it to recompute the
// truncation.
void CParamDisplay::drawStyleChanged()
{
    setDirty(true);
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    // The back colour is filled only when it has some opacity, and the base control's drawing
    // follows on top.
    if (backColor.alpha > 0) {
        context->setFillColor(backColor);
        context->drawRect(getViewSize(), kDrawFilled);
    }
    CControl::draw(context);
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const char* text)
{
    // Null or empty text, or no font, draws nothing.
    if (!text || !*text || !font)
        return;
    CRect r = getViewSize();
    r.inset(textInset.x, textInset.y);
    context->setFont(font);
    context->setFontColor(fontColor);
    context->drawString(text, r, horiAlign, antialias);
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (!context || (style & kNoDrawStyle))
        return;
    drawBack(context);
    if (!(style & kNoTextStyle)) {
        char text[32];
        // The value is shown with two decimals, so 0.5 becomes "0.50".
        std::snprintf(text, sizeof(text), "%.2f", double(getValue()));
        drawPlatformText(context, text);
    }
}

// --- CTextLabel ---

CTextLabel::CTextLabel(const CRect& rect, const char* t, CBitmap* background, int32_t s)
    : CTextLabel(rect, nullptr, -1, t, background, s)
{
}

CTextLabel::CTextLabel(const CRect& rect, IControlListener* l, int32_t tag, const char* t,
                       CBitmap* background, int32_t s)
    : CParamDisplay(rect, l, tag, background, s), text(t ? t : "")
{
}

void CTextLabel::setText(const char* t)
{
    // Null counts as empty text, and unchanged text is skipped.
    const std::string newText = t ? t : "";
    if (newText == text)
        return;
    text = newText;
    calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::setTextTruncateMode(TextTruncateMode mode)
{
    if (mode == truncateMode)
        return;
    truncateMode = mode;
    calculateTruncatedText();
    setDirty(true);
}

void CTextLabel::calculateTruncatedText()
{
    truncatedText.clear();
    truncated = false;
    // The cache is cleared and rebuilt only when truncation is on, the text is not empty and a
    // font exists.
    if (truncateMode == kTruncateNone || text.empty() || !getFont())
        return;
    // The available width is the view width minus the inset on both sides, clamped at 0; 120 wide
    // with an inset of 4 gives 112.
    const CCoord width = getViewSize().getWidth() - 2 * getTextInset().x;
    const std::string shortened = truncateText(text, getFont(), getFont()->getSize(),
                                               std::max<CCoord>(width, 0), truncateMode == kTruncateHead);
    // The cache is stored only when the text was actually shortened.
    if (shortened != text) {
        truncatedText = shortened;
        truncated = true;
    }
}

void CTextLabel::setViewSize(const CRect& rect, bool doInvalid)
{
    CParamDisplay::setViewSize(rect, doInvalid);
    // A new size changes the available width, so the truncation is recomputed.
    calculateTruncatedText();
}

void CTextLabel::drawStyleChanged()
{
    calculateTruncatedText();
    // The truncation is recomputed before the view is marked dirty.
    CParamDisplay::drawStyleChanged();
}

void CTextLabel::draw(CDrawContext* context)
{
    if (!context || (getStyle() & kNoDrawStyle))
        return;
    drawBack(context);
    if (!(getStyle() & kNoTextStyle))
        drawPlatformText(context, getDrawnText().c_str());
}

} // namespace VSTGUI
