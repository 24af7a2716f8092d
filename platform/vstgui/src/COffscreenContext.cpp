/*
 * Creates a Cairo-backed offscreen draw context on a platform bitmap sized in device pixels, while
 * keeping the logical width and height it was asked for. copyFrom ends drawing and then draws that
 * bitmap into another context, and the IPlatformFrame factory simply forwards to create.
 */
#include "vstgui/COffscreenContext.h"

#include "vstgui/IPlatformFrame.h"

#include <cairo.h>

#include <cmath>

namespace VSTGUI {

SharedPointer<COffscreenContext> COffscreenContext::create(CCoord width, CCoord height, double scaleFactor)
{
    // Rejects non-finite values, sides below 1 and non-positive scale factors.
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(scaleFactor) || width < 1 ||
        height < 1 || scaleFactor <= 0)
        return nullptr;
    // Device size is rounded up; 100x50 at scale 1.5 gives 150x75, and a width of 101 gives 151.5,
    // which rounds to 152.
    const double pw = std::ceil(width * scaleFactor);
    const double ph = std::ceil(height * scaleFactor);
    // Either side above 32767 pixels is rejected, which also keeps the int32_t conversion in
    // range.
    if (pw > 32767 || ph > 32767)
        return nullptr;
    SharedPointer<CPlatformBitmap> image = CPlatformBitmap::create(int32_t(pw), int32_t(ph));
    if (!image)
        return nullptr;
    // The image records its scale factor before the context is built on its surface.
    image->setScaleFactor(scaleFactor);
    return owned(new COffscreenContext(image, width, height, scaleFactor));
}

COffscreenContext::COffscreenContext(const SharedPointer<CPlatformBitmap>& image, CCoord w, CCoord h,
                                     double scale)
    : CDrawContext(image->getSurface(), scale), bitmap(makeOwned<CBitmap>(image)), width(w), height(h)
{
    setDrawMode(kAntiAliasing);
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset)
{
    // A null destination and copying onto itself are both refused.
    if (!dest || dest == this)
        return;
    // Drawing is ended before the bitmap is used as a source.
    endDraw();
    dest->drawBitmap(bitmap.get(), destRect, srcOffset, 1.f);
}

void COffscreenContext::endDraw()
{
    CDrawContext::endDraw();
}

SharedPointer<COffscreenContext> IPlatformFrame::createOffscreenContext(CCoord width, CCoord height,
                                                                        double scaleFactor)
{
    return COffscreenContext::create(width, height, scaleFactor);
}

} // namespace VSTGUI
