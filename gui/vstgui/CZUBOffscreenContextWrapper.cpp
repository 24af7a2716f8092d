/*
 * Shares a toolkit offscreen surface with the engine under a reference count. It copies the
 * surface's bitmap into another toolkit draw target and hands that bitmap out as a new wrapper on
 * each call.
 */
#include "CZUBOffscreenContextWrapper.h"

#include "CZUBBitmapWrapper.h"

using namespace VSTGUI;

namespace Quendra {

void CZUBOffscreenContextWrapper::remember()
{
    ++count;
}

void CZUBOffscreenContextWrapper::forget()
{
    if (--count <= 0)
        delete this; // releases the surface
}

void CZUBOffscreenContextWrapper::setOrigin(const ZUBPoint& point)
{
    origin = point;
}

void CZUBOffscreenContextWrapper::copyTo(ZUBDrawContext* target, const ZUBRect& dest)
{
    auto* drawTarget = dynamic_cast<CZUBToolkitDrawTarget*>(target);
    // Nothing is copied when there is no surface or bitmap, when the target is not a toolkit draw
    // target, or when the copy would go onto itself.
    if (!surface || !surface->getBitmap() || !drawTarget || drawTarget == this)
        return;
    CDrawContext* context = drawTarget->getToolkitContext();
    if (!context)
        return;
    ZUBPoint shift;
    // Control views draw at origin 0, 0, so only an offscreen target adds its origin to dest.
    if (dynamic_cast<CZUBOffscreenContextWrapper*>(target))
        shift = drawTarget->getDrawOrigin();
    surface->getBitmap()->draw(
        context, CRect(dest.left + shift.x, dest.top + shift.y, dest.right + shift.x, dest.bottom + shift.y),
        CPoint(), 1.f);
}

ZUBBitmap* CZUBOffscreenContextWrapper::getBitmap()
{
    if (!surface)
        return nullptr;
    return new CZUBBitmapWrapper(surface->getBitmap());
}

} // namespace Quendra
