/*
 * Maps an engine peer back to its toolkit view with a cross-cast to the view face, and holds the
 * peer operations that every face shares: tooltip text, size and tag on a toolkit view.
 */
#include "CZUBViewFace.h"

#include "ZUBEngineView.h"
#include "ZUBToolkitTypes.h"

#include "vstgui/CControl.h"

#include <cstring>

using namespace VSTGUI;

namespace Quendra {

CView* toolkitViewOf(ZUBEngineView* peer)
{
    auto* face = dynamic_cast<CZUBViewFace*>(peer);
    return face ? face->getToolkitView() : nullptr;
}

namespace PeerOps {

void setTooltip(CView& view, const char* text)
{
    if (text)
        view.setAttribute(kCViewTooltipAttribute, static_cast<uint32_t>(std::strlen(text) + 1), text);
}

void setViewSize(CView& view, const ZUBRect& rect)
{
    view.setMouseableArea(toCRect(rect));
    view.setViewSize(toCRect(rect), true);
}

void setTag(CControl& control, int32_t tag)
{
    // The qualified call runs CControl's own setTag, skipping any override in a subclass.
    if (tag >= 0)
        control.CControl::setTag(tag);
}

} // namespace PeerOps
} // namespace Quendra
