#pragma once

#include "ZUBBaseControl.h"

#include <cstddef>

class ZUBFont;

// A text label shown by the toolkit's label view. Holds one reference to its font (gFontLabel
// at construction).
class ZUBTextLabel : public ZUBBaseControl
{
public:
    static constexpr size_t kTextSize = 256;

    ZUBTextLabel(const ZUBRect& rect, int32_t tag, int32_t alignment);
    ~ZUBTextLabel() override;

    // After the base: the font is scaled by the same factor (from the font at the first call).
    void scaleSize(double factor) override;

    // At most 255 bytes are kept; null is the empty text.
    void setText(const char* text);
    // Null is ignored; the label keeps a reference to the new font.
    void setFont(ZUBFont* font);
    void setFontColour(const ZUBColour& colour);

    const char* getText() const { return text; }
    ZUBFont* getFont() const { return font; }
    const ZUBColour& getFontColour() const { return fontColour; }
    int32_t getAlignment() const { return alignment; }

protected:
    // For controls shown by another text view (the text-edit control).
    ZUBTextLabel(const ZUBRect& rect, int32_t tag, int32_t alignment, int32_t kind);

    char text[kTextSize] = {};
    ZUBColour fontColour{0xff, 0xff, 0xff, 0xff};
    ZUBFont* font = nullptr;
    int32_t alignment = kZUBAlignCentre;
    ZUBFont* unscaledFont = nullptr; // one reference held once set
};
