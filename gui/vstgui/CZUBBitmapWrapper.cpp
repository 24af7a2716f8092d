/*
 * Wraps toolkit bitmaps and their pixel iterators behind the engine's interfaces. The bitmap
 * wrapper holds one toolkit reference for its whole lifetime. The iterator wrapper counts
 * references in step with the iterator and deletes itself when the last one goes.
 */
#include "CZUBBitmapWrapper.h"

#include "CZUBBitmap.h"

#include "vstgui/CBitmap.h"

using namespace VSTGUI;

namespace Quendra {

CZUBBitmapWrapper::CZUBBitmapWrapper(int32_t id)
{
    // A new toolkit bitmap starts with one reference; this wrapper keeps it, and the destructor
    // gives it up.
    if (id != -1)
        bitmap = new CZUBBitmap(id);
}

CZUBBitmapWrapper::CZUBBitmapWrapper(CBitmap* existing) : bitmap(existing)
{
    if (bitmap)
        bitmap->remember();
}

CZUBBitmapWrapper::~CZUBBitmapWrapper()
{
    if (bitmap)
        bitmap->forget();
}

double CZUBBitmapWrapper::getWidth()
{
    return bitmap ? bitmap->getWidth() : 0.0;
}

double CZUBBitmapWrapper::getHeight()
{
    return bitmap ? bitmap->getHeight() : 0.0;
}

ZUBBitmapPixelAcces* CZUBBitmapWrapper::createPixelAccess()
{
    if (!bitmap)
        return nullptr;
    // Decoded first, because a pixel iterator needs the platform bitmap, which an embedded image
    // has only after decoding.
    if (auto* embedded = dynamic_cast<CZUBBitmap*>(bitmap))
        embedded->loadEmbeddedImage();
    // If the toolkit gives no iterator, the wrapper still exists and every call on it answers
    // false, 0 or nothing.
    return new CZUBBitmapPixelAccessWrapper(CBitmapPixelAccess::create(bitmap, true));
}

CZUBBitmapPixelAccessWrapper::CZUBBitmapPixelAccessWrapper(CBitmapPixelAccess* access) : access(access)
{
}

CZUBBitmapPixelAccessWrapper::~CZUBBitmapPixelAccessWrapper() = default;

void CZUBBitmapPixelAccessWrapper::remember()
{
    if (access)
        access->remember();
    // count moves in step with the iterator's own references. It starts at 1 for the creation
    // reference taken over in the constructor.
    ++count;
}

void CZUBBitmapPixelAccessWrapper::forget()
{
    if (access)
        access->forget();
    if (count == 1) {
        // The iterator's last reference went with the forget above.
        access = nullptr;
        delete this;
        return;
    }
    --count;
}

bool CZUBBitmapPixelAccessWrapper::setPosition(uint32_t x, uint32_t y)
{
    // x >= width, not x > width - 1: the latter wraps around for an empty image.
    if (!access || x >= access->getBitmapWidth() || y >= access->getBitmapHeight())
        return false;
    return access->setPosition(x, y);
}

bool CZUBBitmapPixelAccessWrapper::next()
{
    return access && access->next();
}

bool CZUBBitmapPixelAccessWrapper::previous()
{
    return access && access->previous();
}

uint32_t CZUBBitmapPixelAccessWrapper::getX()
{
    return access ? access->getX() : 0;
}

uint32_t CZUBBitmapPixelAccessWrapper::getY()
{
    return access ? access->getY() : 0;
}

void CZUBBitmapPixelAccessWrapper::getColour(ZUBColour& out)
{
    // Without an iterator, out is left as the caller passed it.
    if (!access)
        return;
    CColor c;
    access->getColor(c);
    out = ZUBColour{c.red, c.green, c.blue, c.alpha};
}

void CZUBBitmapPixelAccessWrapper::setColour(const ZUBColour& colour)
{
    if (access)
        access->setColor(CColor(colour.red, colour.green, colour.blue, colour.alpha));
}

} // namespace Quendra
