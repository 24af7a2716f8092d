/*
 * Draws the toolkit text field as a rectangle filled with the back colour, then its text, and
 * links the field to the engine control. A confirmed edit goes first to the control's
 * onTextEdited, then to the listener through the base valueChanged. After that the control's
 * endEdit runs and the whole window is invalidated.
 */
#include "CZUBTextEdit.h"

#include "ZUBMasterGraphicalEngine.h"
#include "ZUBTextEditControl.h"

#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"

using namespace VSTGUI;

namespace Quendra {

void CZUBTextEdit2::draw(CDrawContext* context)
{
    if (context) {
        // Fill and frame both use the back colour, so the one-pixel border blends into the fill.
        context->setLineWidth(1);
        context->setFillColor(getBackColor());
        context->setFrameColor(getBackColor());
        context->drawRect(getViewSize(), kDrawFilledAndStroked);
        drawPlatformText(context, isEditingText() ? getEditText().c_str() : getDrawnText().c_str());
    }
    setDirty(false);
}

CZUBTextEditWrapper::CZUBTextEditWrapper(const CRect& size, IControlListener* listener, int32_t tag,
                                         ZUBMasterGraphicalEngine* engine, ZUBBaseControl* control)
    : CZUBTextEdit2(size, listener, tag), engine(engine), face(*this, control)
{
}

void CZUBTextEditWrapper::invalidateWindow()
{
    if (engine)
        engine->invalidateFrame();
}

CMouseEventResult CZUBTextEditWrapper::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    // The whole window is invalidated before the press reaches the field.
    invalidateWindow();
    return CZUBTextEdit2::onMouseDown(where, buttons);
}

void CZUBTextEditWrapper::valueChanged()
{
    ZUBBaseControl* control = getEngineControl();
    if (auto* edit = dynamic_cast<ZUBTextEditControl*>(control))
        edit->onTextEdited(getText().c_str());
    CZUBTextEdit2::valueChanged();
    if (control)
        control->endEdit();
    invalidateWindow();
}

void CZUBTextEditWrapper::faceNotifyValueChanged()
{
    if (IControlListener* listener = getListener())
        listener->valueChanged(this);
}

void CZUBTextEditWrapper::faceTakeFocus()
{
    beginEdit();
    if (CFrame* frame = getFrame())
        frame->setFocusView(this); // the frame's focus hand-over starts the editing
    // If there is no frame, or the frame's hand-over did not start editing, focus is taken
    // directly.
    if (!isEditingText())
        takeFocus();
}

} // namespace Quendra
