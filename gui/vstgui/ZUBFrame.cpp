/*
 * Frame subclass that records, on each mouse event, whether the pointer is inside and which
 * buttons it saw pressed, before the event goes on to CFrame. A press observer, when set, hears
 * the press before the base handling. Zoom is applied as a scale transform.
 */
#include "ZUBFrame.h"

#include <cmath>

using namespace VSTGUI;

namespace Quendra {

ZUBFrame::ZUBFrame(const CRect& size, VSTGUIEditorInterface* editor) : CFrame(size, editor)
{
}

CMouseEventResult ZUBFrame::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    mouseButtons = buttons.getButtonState();
    mouseInside = true;
    if (pressObserver)
        pressObserver(where, buttons.getButtonState());
    return CFrame::onMouseDown(where, buttons);
}

CMouseEventResult ZUBFrame::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    mouseButtons = 0;
    mouseInside = true;
    return CFrame::onMouseUp(where, buttons);
}

CMouseEventResult ZUBFrame::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    mouseButtons = buttons.getButtonState();
    mouseInside = true;
    return CFrame::onMouseMoved(where, buttons);
}

CMouseEventResult ZUBFrame::onMouseExited(const CPoint& where, const CButtonState& buttons)
{
    mouseButtons = 0;
    mouseInside = false;
    CFrame::onMouseExited(where, buttons);
    // Reports the exit as handled, whatever the base returns.
    return kMouseEventHandled;
}

void ZUBFrame::platformOnMouseCancelled()
{
    mouseButtons = 0;
    CFrame::platformOnMouseCancelled();
}

bool ZUBFrame::setZoom(double z)
{
    if (z == 0.0 || std::isnan(z))
        return false;
    // Example: 0.5 becomes 0.7, 5.0 becomes 4.0, and 0.005 or any negative factor becomes 1.0.
    if (z <= 0.01)
        z = 1.0;
    else if (z < 0.7)
        z = 0.7;
    else if (z > 4.0)
        z = 4.0;
    setAutosizingEnabled(false);
    setTransform(CGraphicsTransform::scaling(z, z));
    invalid();
    setDirty(false);
    setAutosizingEnabled(true);
    return true;
}

} // namespace Quendra
