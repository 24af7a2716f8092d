#pragma once

#include "ZUBTextLabel.h"

// A text the user can type, shown by the toolkit's text field (kind 11). No panel of this product
// makes one; the field's peer reads the styling below when it is made.
class ZUBTextEditControl : public ZUBTextLabel
{
public:
    ZUBTextEditControl(const ZUBRect& rect, int32_t tag, int32_t alignment);

    // Called by the text field peer with the text the user typed: the peer shows it and the
    // control keeps it, the old text moving to the previous text. Re-entry is ignored.
    void onTextEdited(const char* newText);
    const char* getPreviousText() const { return previousText; }

    // Toolkit style bits of the field.
    void setStyle(int32_t style) { styleWord = style; }
    int32_t getStyle() const { return styleWord; }
    // Optional colours 0..3, handed to the field when it is made; null while not set.
    void setExtraColour(int32_t slot, const ZUBColour& colour);
    const ZUBColour* getExtraColour(int32_t slot) const;
    // A width handed to the field when it is not negative.
    void setExtraWidth(double width) { extraWidth = width; }
    double getExtraWidth() const { return extraWidth; }
    void setExtraOffset(const ZUBPoint& offset) { extraOffset = offset; }
    const ZUBPoint& getExtraOffset() const { return extraOffset; }

protected:
    char previousText[kTextSize] = {};
    bool inTextEdited = false;
    int32_t styleWord = 0;
    ZUBColour extraColours[4];
    bool hasExtraColour[4] = {};
    double extraWidth = -1.0;
    ZUBPoint extraOffset;
};
