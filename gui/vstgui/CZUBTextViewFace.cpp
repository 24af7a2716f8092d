/*
 * Carries out the engine's text-view calls on either the label view or the text-edit view it
 * belongs to. The two view-specific cases go back to the owner's face methods. Style, colour and
 * font changes call drawStyleChanged, while value and text changes only mark the view dirty. Both
 * view types are instantiated at the end of the file.
 */
#include "CZUBTextViewFace.h"

#include "CZUBFontWrapper.h"
#include "CZUBTextEdit.h"
#include "CZUBTextLabel.h"
#include "ZUBToolkitTypes.h"

using namespace VSTGUI;

namespace Quendra {

template <class View> void CZUBTextViewFace<View>::invalidate()
{
    owner.setDirty(true);
}

template <class View> void CZUBTextViewFace<View>::notifyValueChanged()
{
    owner.faceNotifyValueChanged();
}

template <class View> void CZUBTextViewFace<View>::setTooltip(const char* text)
{
    PeerOps::setTooltip(owner, text);
}

template <class View> void CZUBTextViewFace<View>::setBackColour(const ZUBColour& colour)
{
    // An unchanged colour returns early, so drawStyleChanged is not run.
    if (owner.getBackColor() == toCColor(colour))
        return;
    owner.setBackColor(toCColor(colour));
    owner.drawStyleChanged();
}

template <class View> void CZUBTextViewFace<View>::setValue(double value)
{
    // The qualified call reaches CParamDisplay's setValue directly rather than an override in the
    // view.
    owner.CParamDisplay::setValue(static_cast<float>(value));
    owner.setDirty(true);
}

template <class View> void CZUBTextViewFace<View>::setViewSize(const ZUBRect& rect)
{
    PeerOps::setViewSize(owner, rect);
}

template <class View> bool CZUBTextViewFace<View>::isAttached()
{
    return owner.CView::isAttached();
}

template <class View> void CZUBTextViewFace<View>::setTag(int32_t tag)
{
    PeerOps::setTag(owner, tag);
}

template <class View> int32_t CZUBTextViewFace<View>::getTag()
{
    return owner.CControl::getTag();
}

template <class View> void CZUBTextViewFace<View>::setText(const char* text)
{
    // Null text is stored as an empty string.
    owner.CTextLabel::setText(text ? text : "");
    owner.setDirty(true);
}

template <class View> void CZUBTextViewFace<View>::setFont(ZUBFont* font)
{
    auto* wrapper = dynamic_cast<CZUBFontWrapper*>(font);
    // A font that is not a wrapper, or a wrapper made with a null name, leaves the current font in
    // place.
    if (!wrapper || !wrapper->getFontDesc())
        return;
    owner.CParamDisplay::setFont(wrapper->getFontDesc()); // remembers the new, forgets the old
    owner.drawStyleChanged();
}

template <class View> void CZUBTextViewFace<View>::setFontColour(const ZUBColour& colour)
{
    if (owner.getFontColor() == toCColor(colour))
        return;
    owner.setFontColor(toCColor(colour));
    owner.drawStyleChanged();
}

template <class View> void CZUBTextViewFace<View>::takeFocus()
{
    owner.faceTakeFocus();
}

template <class View> void CZUBTextViewFace<View>::setStyle(int32_t style)
{
    const int32_t before = owner.getStyle();
    owner.CParamDisplay::setStyle(style); // keeps the toolkit's own bit
    // drawStyleChanged runs only when the stored style actually changed, but the view is marked
    // dirty either way.
    if (owner.getStyle() != before)
        owner.drawStyleChanged();
    owner.setDirty(true);
}

template <class View> CView* CZUBTextViewFace<View>::getToolkitView()
{
    return &owner;
}

// Both instantiations are needed because the member definitions exist only in this file.
template class CZUBTextViewFace<CZUBTextLabelWrapper>;
template class CZUBTextViewFace<CZUBTextEditWrapper>;

} // namespace Quendra
