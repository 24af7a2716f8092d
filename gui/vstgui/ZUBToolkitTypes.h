#pragma once

// Conversions between the engine's value types and the toolkit's.

#include "ZUBGuiTypes.h"

#include "vstgui/CColor.h"
#include "vstgui/CGeometry.h"

namespace Quendra {

inline VSTGUI::CRect toCRect(const ZUBRect& r)
{
    return VSTGUI::CRect(r.left, r.top, r.right, r.bottom);
}

inline VSTGUI::CColor toCColor(const ZUBColour& c)
{
    return VSTGUI::CColor(c.red, c.green, c.blue, c.alpha);
}

inline ZUBPoint toZUBPoint(const VSTGUI::CPoint& p)
{
    return ZUBPoint{p.x, p.y};
}

} // namespace Quendra
