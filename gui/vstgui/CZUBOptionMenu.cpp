/*
 * Draws the toolkit option menu as a bare background bitmap and gives it an engine face. MenuFace
 * forwards the engine's menu calls to the owning view and calls COptionMenu's own methods
 * directly. Entries added without an index are numbered from a counter kept in the face, and the
 * selected index is read back from the control's value.
 */
#include "CZUBOptionMenu.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace Quendra {

void CZUBOptionMenu::draw(CDrawContext* context)
{
    if (context && getBackground())
        getBackground()->draw(context, getViewSize(), getBackOffset(), 1.f);
    // The dirty flag is cleared even when nothing was drawn.
    setDirty(false);
}

CZUBOptionMenuWrapper::CZUBOptionMenuWrapper(const CRect& size, IControlListener* listener, int32_t tag,
                                             CBitmap* background, ZUBBaseControl* control)
    : CZUBOptionMenu(size, listener, tag, background), face(*this, control)
{
}

void CZUBOptionMenuWrapper::MenuFace::invalidate()
{
    owner.setDirty(true);
}

void CZUBOptionMenuWrapper::MenuFace::notifyValueChanged()
{
    // The change is wrapped in beginEdit and endEdit, so listeners see it as one complete edit.
    owner.beginEdit();
    owner.valueChanged();
    owner.endEdit();
}

void CZUBOptionMenuWrapper::MenuFace::setTooltip(const char* text)
{
    PeerOps::setTooltip(owner, text);
}

void CZUBOptionMenuWrapper::MenuFace::setValue(double value)
{
    // The qualified call reaches COptionMenu's own setValue, then the view is marked for redraw.
    owner.COptionMenu::setValue(static_cast<float>(value));
    owner.setDirty(true);
}

void CZUBOptionMenuWrapper::MenuFace::setViewSize(const ZUBRect& rect)
{
    PeerOps::setViewSize(owner, rect);
}

bool CZUBOptionMenuWrapper::MenuFace::isAttached()
{
    return owner.CView::isAttached();
}

void CZUBOptionMenuWrapper::MenuFace::setTag(int32_t tag)
{
    PeerOps::setTag(owner, tag);
}

int32_t CZUBOptionMenuWrapper::MenuFace::getTag()
{
    return owner.CControl::getTag();
}

void CZUBOptionMenuWrapper::MenuFace::addEntry(const char* title, int32_t index, int32_t type)
{
    // Example: three calls with index -1 get 0, 1 and 2. Explicit indices never move the counter.
    if (index < 0)
        index = entryCounter++;
    int32_t flags = CMenuItem::kNoFlags;
    if (type == kZUBMenuEntryTitle)
        flags = CMenuItem::kTitle;
    else if (type == kZUBMenuEntrySeparator)
        flags = CMenuItem::kSeparator;
    owner.COptionMenu::addEntry(title, index, flags); // appends beyond the count; "-" separates
}

void CZUBOptionMenuWrapper::MenuFace::setEntryTitle(const char* title, int32_t index)
{
    // A null title is stored as empty, and a missing entry is ignored.
    if (CMenuItem* item = owner.getEntry(index))
        item->setTitle(title ? title : "");
}

void CZUBOptionMenuWrapper::MenuFace::selectEntry(int32_t index)
{
    // An out-of-range index leaves the value alone but is still passed to setCurrent below.
    if (index >= 0 && index < owner.getNbEntries()) {
        owner.COptionMenu::setValue(static_cast<float>(index));
        owner.setDirty(true);
    }
    if (owner.setCurrent(index)) // refused for a separator or a missing entry
        owner.setDirty(true);
}

int32_t CZUBOptionMenuWrapper::MenuFace::getCurrentIndex()
{
    // Rounds to the nearest index, so a value of 2.9999 gives 3, not 2.
    return static_cast<int32_t>(owner.getValue() + 0.5f);
}

const char* CZUBOptionMenuWrapper::MenuFace::getEntryTitle(int32_t index)
{
    CMenuItem* item = owner.getEntry(index);
    return item ? item->getTitle() : nullptr;
}

int32_t CZUBOptionMenuWrapper::MenuFace::getEntryCount()
{
    return owner.getNbEntries();
}

bool CZUBOptionMenuWrapper::MenuFace::removeEntry(int32_t index)
{
    // An empty menu or an out-of-range index answers false without touching the menu.
    if (index < 0 || owner.getNbEntries() == 0 || index >= owner.getNbEntries())
        return false;
    return owner.COptionMenu::removeEntry(index);
}

bool CZUBOptionMenuWrapper::MenuFace::removeAllEntries()
{
    owner.removeAllEntry();
    return true;
}

bool CZUBOptionMenuWrapper::MenuFace::isPopupOpen()
{
    return owner.isPopupOpen();
}

void CZUBOptionMenuWrapper::MenuFace::popup()
{
    owner.COptionMenu::popup();
}

} // namespace Quendra
