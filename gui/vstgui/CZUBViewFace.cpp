#include "CZUBViewFace.h"

#include "ZUBEngineView.h"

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
    const CRect r(rect.left, rect.top, rect.right, rect.bottom);
    view.setMouseableArea(r);
    view.setViewSize(r, true);
}

void setTag(CControl& control, int32_t tag)
{
    if (tag >= 0)
        control.CControl::setTag(tag);
}

} // namespace PeerOps
} // namespace Quendra
