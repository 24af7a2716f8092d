#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

namespace VSTGUI {
class CControl;
class CView;
} // namespace VSTGUI

class ZUBEngineView;

namespace Quendra {

// The engine face of a toolkit view made by the view factory: leads back to the toolkit view.
class CZUBViewFace
{
public:
    virtual ~CZUBViewFace() = default;
    virtual VSTGUI::CView* getToolkitView() = 0;
};

// The toolkit view behind an engine control's peer; null for a peer of another kind.
VSTGUI::CView* toolkitViewOf(ZUBEngineView* peer);

// Peer operations every view face does alike.
namespace PeerOps {
// The tooltip attribute := text with its terminating zero; null is ignored.
void setTooltip(VSTGUI::CView& view, const char* text);
// Mouseable area := rect, then view size := rect (invalidating the old and new area).
void setViewSize(VSTGUI::CView& view, const ZUBRect& rect);
// A negative tag is ignored; otherwise the listener hears the tag change.
void setTag(VSTGUI::CControl& control, int32_t tag);
} // namespace PeerOps

} // namespace Quendra
