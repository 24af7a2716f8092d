/*
 * Decodes embedded images lazily. The first size query or draw looks the id up in the image table
 * and adds its decoded PNG as the platform bitmap, or a blank picture for an unknown id.
 */
#include "CZUBBitmap.h"

#include "ZUBEmbeddedImages.h"
#include "ZUBImageIds.h"
#include "ZUBResourceData.h"

using namespace VSTGUI;

namespace {
// The picture of an unknown id, in pixels (logical 200 x 175).
constexpr int32_t kMissingImageWidth = 400;
constexpr int32_t kMissingImageHeight = 350;
} // namespace

CZUBBitmap::CZUBBitmap(int32_t id) : CBitmap(CResourceDescription(id)), resourceId(id)
{
}

void CZUBBitmap::loadEmbeddedImage()
{
    if (loaded)
        return;
    loaded = true; // never tried again, whatever the outcome
    SharedPointer<CPlatformBitmap> image;
    if (const ZUBResourceData* entry = Quendra::findEmbeddedImage(resourceId))
        image = CPlatformBitmap::createFromPNG(entry->data, entry->size);
    else
        image = CPlatformBitmap::create(kMissingImageWidth, kMissingImageHeight);
    // A PNG that fails to decode leaves the bitmap with no platform bitmap, so both sizes read 0
    // and draw shows nothing.
    if (!image)
        return;
    image->setScaleFactor(kBitmapScaleFactor);
    addBitmap(image);
}

CCoord CZUBBitmap::getWidth() const
{
    // Sizes are asked through const references; the first query decodes.
    const_cast<CZUBBitmap*>(this)->loadEmbeddedImage();
    const CPlatformBitmap* image = getPlatformBitmap();
    // The logical size is the pixel width divided by the scale factor; for example, 400 pixels at
    // a factor of 2 give 200.
    return image ? image->getPixelWidth() / image->getScaleFactor() : 0.0;
}

CCoord CZUBBitmap::getHeight() const
{
    const_cast<CZUBBitmap*>(this)->loadEmbeddedImage();
    const CPlatformBitmap* image = getPlatformBitmap();
    return image ? image->getPixelHeight() / image->getScaleFactor() : 0.0;
}

void CZUBBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    loadEmbeddedImage();
    CBitmap::draw(context, rect, offset, alpha);
}
