/*
 * Draws a label as text only and ties each label view to its engine control through a text-view
 * face.
 */
#include "CZUBTextLabel.h"

#include "vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace Quendra {

void CZUBTextLabel::draw(CDrawContext* context)
{
    if (context)
        drawPlatformText(context, getDrawnText().c_str());
    setDirty(false);
}

CZUBTextLabelWrapper::CZUBTextLabelWrapper(const CRect& size, ZUBBaseControl* control)
    : CZUBTextLabel(size), face(*this, control)
{
}

} // namespace Quendra
