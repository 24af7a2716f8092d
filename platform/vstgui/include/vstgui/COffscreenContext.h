#pragma once

// A draw context with an image of its own, for drawing once and copying or keeping the result.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

namespace VSTGUI {

class COffscreenContext : public CDrawContext
{
public:
    // A transparent surface of width x height layout pixels with scaleFactor device pixels per
    // layout pixel (pixel size rounded up), anti-aliased. Null when a side is below 1, a value is
    // not finite, the scale factor is 0 or less, or the image would be too large.
    static SharedPointer<COffscreenContext> create(CCoord width, CCoord height, double scaleFactor = 1.0);

    // The image drawn into, tagged with the scale factor. The context keeps its reference;
    // remember() it to keep the image beyond the context.
    CBitmap* getBitmap() const { return bitmap.get(); }
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }

    // Draws the image into dest at destRect, from srcOffset (layout pixels), clipped to destRect,
    // at opacity 1.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint());

    void endDraw() override;

private:
    COffscreenContext(const SharedPointer<CPlatformBitmap>& image, CCoord width, CCoord height,
                      double scaleFactor);

    SharedPointer<CBitmap> bitmap;
    CCoord width;
    CCoord height;
};

} // namespace VSTGUI
