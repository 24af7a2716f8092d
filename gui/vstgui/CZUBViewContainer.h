#pragma once

#include "vstgui/CViewContainer.h"

namespace Quendra {

// The toolkit container behind every engine container: while the process-wide gAlwaysRedraw
// is set it marks itself dirty again after each redraw, so it is drawn on every redraw pass.
class CZUBViewContainer : public VSTGUI::CViewContainer
{
public:
    explicit CZUBViewContainer(const VSTGUI::CRect& size) : VSTGUI::CViewContainer(size) {}

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
};

} // namespace Quendra
