#pragma once

// Text views: CParamDisplay (font, colours, alignment, style bits of every text view) and
// CTextLabel (a text, shortened to fit when a truncation mode is chosen).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CControl.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFontDesc.h"

#include <string>

namespace VSTGUI {

// Style bits of text views and option menus.
enum CTextStyle : int32_t
{
    kNoTextStyle = 0x8,        // draws no text
    kNoDrawStyle = 0x10,       // draws nothing
    kToolkitStyleBit = 0x80,   // owned by the toolkit: setStyle keeps it as it is
    kPopupStyle = 0x100,       // option menu: pops up over the control
    kDoubleClickStyle = 0x100, // text field: editing starts only on a double click
    kCheckStyle = 0x200,       // option menu: check mark on the current entry
};

class CParamDisplay : public CControl
{
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    ~CParamDisplay() override;

    // Remembers the new font and forgets the old one; null is ignored.
    virtual void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return font; }
    virtual void setFontColor(const CColor& colour);
    CColor getFontColor() const { return fontColor; }
    virtual void setBackColor(const CColor& colour);
    CColor getBackColor() const { return backColor; }
    virtual void setFrameColor(const CColor& colour);
    CColor getFrameColor() const { return frameColor; }
    // 0 left, 1 centre (default), 2 right; other values are ignored.
    virtual void setHoriAlign(int32_t align);
    int32_t getHoriAlign() const { return horiAlign; }
    // New style bits; the toolkit's own bit 0x80 keeps its state.
    virtual void setStyle(int32_t style);
    int32_t getStyle() const { return style; }
    void setTextInset(const CPoint& inset);
    const CPoint& getTextInset() const { return textInset; }
    void setAntialias(bool state) { antialias = state; }
    bool getAntialias() const { return antialias; }

    // Clamps to minimum..maximum and stores only a different value.
    void setValue(float v) override;

    // Redraw after a change of look (font, colours, style); text views also recompute their
    // shortened text.
    virtual void drawStyleChanged();

    // Back colour, then the value text unless a style bit says otherwise.
    void draw(CDrawContext* context) override;

protected:
    // For subclasses that are edited by the user: with a listener and a tag from the start.
    CParamDisplay(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                  int32_t style);

    // Draws text in the view's rectangle (minus the text inset) with the view's font, colour and
    // alignment.
    void drawPlatformText(CDrawContext* context, const char* text);
    void drawBack(CDrawContext* context);

private:
    CFontDesc* font = nullptr;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CPoint textInset;
    int32_t horiAlign = kCenterText;
    int32_t style;
    bool antialias = true;
};

class CTextLabel : public CParamDisplay
{
public:
    enum TextTruncateMode : int32_t
    {
        kTruncateNone = 0, // default: the text is drawn as it is (and clipped)
        kTruncateHead,     // "...end of the text"
        kTruncateTail,     // "start of the text..."
    };

    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);

    // Stores a different text (null: empty), recomputes the shortened text and marks the view dirty.
    virtual void setText(const char* text);
    const std::string& getText() const { return text; }

    void setTextTruncateMode(TextTruncateMode mode);
    TextTruncateMode getTextTruncateMode() const { return truncateMode; }
    // Whether the truncation mode shortened the text (it did not fit the view's width).
    bool isTruncated() const { return truncated; }
    // The shortened text; empty when the text was not shortened, or when not even "..." fits.
    const std::string& getTruncatedText() const { return truncatedText; }
    // The text that is drawn: the shortened text when the text was shortened, else the text.
    const std::string& getDrawnText() const { return truncated ? truncatedText : text; }

    void setViewSize(const CRect& rect, bool invalid = true) override;
    void drawStyleChanged() override;
    void draw(CDrawContext* context) override;

protected:
    CTextLabel(const CRect& size, IControlListener* listener, int32_t tag, const char* text,
               CBitmap* background, int32_t style);
    void calculateTruncatedText();

private:
    std::string text;
    std::string truncatedText;
    TextTruncateMode truncateMode = kTruncateNone;
    bool truncated = false;
};

// Shortens utf8 with "..." at the head or tail so that its width in the font at that size is at
// most maxWidth; returns the text unchanged when it fits and "" when not even "..." fits.
std::string truncateText(const std::string& utf8, const CFontDesc* font, CCoord fontSize, CCoord maxWidth,
                         bool atHead);

} // namespace VSTGUI
