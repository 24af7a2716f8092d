/*
 * Draws the container's children and, while gAlwaysRedraw is set, marks the container dirty again.
 */
#include "CZUBViewContainer.h"

#include "ZUBGuiGlobals.h"

namespace Quendra {

void CZUBViewContainer::drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect)
{
    VSTGUI::CViewContainer::drawRect(context, updateRect);
    if (gAlwaysRedraw)
        setDirty(true);
}

} // namespace Quendra
