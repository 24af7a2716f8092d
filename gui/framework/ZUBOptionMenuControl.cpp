/*
 * Wraps a toolkit pop-up menu as an engine control; getMenu reaches the menu through the control's
 * peer.
 */
#include "ZUBOptionMenuControl.h"

#include "ZUBEngineView.h"

ZUBOptionMenuControl::ZUBOptionMenuControl(const ZUBRect& rect, int32_t tag, ZUBBitmap* background)
    : ZUBBaseControl(rect, tag, background, kZUBKindOptionMenu)
{
}

ZUBEngineOptionMenu* ZUBOptionMenuControl::getMenu() const
{
    // dynamic_cast gives null both for a null peer and for a peer of another type.
    return dynamic_cast<ZUBEngineOptionMenu*>(peer);
}
