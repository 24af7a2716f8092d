/*
 * Menu entries are reference counted: each menu holds one reference to each of its items, and each
 * item holds one to its submenu. The control's value follows the entry index, with max set to the
 * entry count minus one. popup asks the platform frame for an asynchronous menu, and finishPopup
 * follows the returned index path through the submenus, chooses the entry, notifies listeners and
 * calls back.
 */
#include "vstgui/COptionMenu.h"

#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

// --- CMenuItem ---

CMenuItem::CMenuItem(const char* t, int32_t f, COptionMenu* menu) : title(t ? t : ""), flags(f)
{
    // A title of "-" always marks a separator.
    if (title == "-")
        flags |= kSeparator;
    setSubmenu(menu);
}

CMenuItem::~CMenuItem()
{
    if (submenu)
        submenu->forget();
}

void CMenuItem::setSubmenu(COptionMenu* menu)
{
    if (menu == submenu)
        return;
    // The new submenu is retained before the old one is released.
    if (menu)
        menu->remember();
    if (submenu)
        submenu->forget();
    submenu = menu;
}

// --- COptionMenu ---

COptionMenu::COptionMenu(const CRect& rect, IControlListener* l, int32_t t, CBitmap* background, int32_t s)
    : CParamDisplay(rect, l, t, background, s)
{
    // Min and max start at 0 for an empty menu; updateMax raises max as entries are added.
    setMin(0.f);
    setMax(0.f);
    setWantsFocus(true);
}

COptionMenu::~COptionMenu()
{
    for (CMenuItem* item : entries)
        item->forget();
}

void COptionMenu::updateMax()
{
    // Three entries give a max of 2, and an empty menu gives 0. The value is then clamped, and
    // currentIndex is reset when it is past the end.
    setMax(float(std::max<int32_t>(getNbEntries() - 1, 0)));
    if (getValue() > getMax())
        CControl::setValue(getMax());
    if (currentIndex >= getNbEntries())
        currentIndex = -1;
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    // Items built elsewhere with a "-" title are marked as separators here as well.
    if (std::strcmp(item->getTitle(), "-") == 0)
        item->setFlags(item->getFlags() | CMenuItem::kSeparator);
    // An index of -1 or beyond the count appends; with 3 entries, index 3 or 5 both append at the
    // end.
    if (index >= 0 && index <= getNbEntries()) {
        entries.insert(entries.begin() + index, item);
    } else {
        entries.push_back(item);
    }
    updateMax();
    return item;
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    // The menu takes over the new item's reference and releases it on removal or destruction.
    return addEntry(new CMenuItem(title, flags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const char* title)
{
    return addEntry(new CMenuItem(title, CMenuItem::kNoFlags, submenu));
}

CMenuItem* COptionMenu::addSeparator(int32_t index)
{
    // A separator gets an empty title and the separator flag.
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return (index >= 0 && index < getNbEntries()) ? entries[size_t(index)] : nullptr;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    CMenuItem* item = entries[size_t(index)];
    entries.erase(entries.begin() + index);
    // The item is released only after it leaves the list, and updateMax then clamps the value and
    // current index.
    item->forget();
    updateMax();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    for (CMenuItem* item : entries)
        item->forget();
    entries.clear();
    currentIndex = -1;
    updateMax();
    return true;
}

bool COptionMenu::setCurrent(int32_t index)
{
    CMenuItem* item = getEntry(index);
    // Separators and out-of-range indexes are rejected, leaving the selection and value unchanged.
    if (!item || item->isSeparator())
        return false;
    currentIndex = index;
    CControl::setValue(float(index));
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float v)
{
    CParamDisplay::setValue(v);
}

void COptionMenu::beforePopup()
{
    // Submenus are prepared first, recursively, then listeners are called on a copy of the list so
    // that a listener may unregister itself during the callback.
    for (CMenuItem* item : entries)
        if (item->getSubmenu())
            item->getSubmenu()->beforePopup();
    for (IOptionMenuListener* l : std::vector<IOptionMenuListener*>(menuListeners))
        l->onOptionMenuPrePopup(this);
}

void COptionMenu::registerOptionMenuListener(IOptionMenuListener* l)
{
    // Null and duplicate listeners are ignored.
    if (l && std::find(menuListeners.begin(), menuListeners.end(), l) == menuListeners.end())
        menuListeners.push_back(l);
}

void COptionMenu::unregisterOptionMenuListener(IOptionMenuListener* l)
{
    menuListeners.erase(std::remove(menuListeners.begin(), menuListeners.end(), l), menuListeners.end());
}

void COptionMenu::choose(int32_t index)
{
    // The selection is bracketed by beginEdit and endEdit so listeners see it as one edit.
    beginEdit();
    setCurrent(index);
    valueChanged();
    endEdit();
}

bool COptionMenu::popup(PopupCallback done)
{
    CFrame* frame = getFrame();
    // Only one popup at a time, and only for an attached menu in an open frame.
    if (inPopup || !frame || !frame->isOpen() || !isAttached())
        return false;
    SharedPointer<COptionMenu> guard(this);
    lastResult = -1;
    inPopup = true;
    beforePopup();
    // Over the control with the pop-up style, else below it; in window pixels.
    const CRect r = getViewSize();
    const CPoint local = (getStyle() & kPopupStyle) ? r.getTopLeft() : CPoint(r.left, r.bottom);
    // The anchor goes from local coordinates to frame coordinates, then through the frame
    // transform to window pixels.
    const CPoint where = frame->getTransform().transform(localToFrame(local));
    // The menu holds itself until the answer, which may come after the frame has closed.
    remember();
    const bool shown = frame->getPlatformFrame()->popupMenu(
        this, where, [this, done = std::move(done)](std::vector<int32_t> path) {
            SharedPointer<COptionMenu> self(this, false); // takes over the reference taken above
            finishPopup(path, done);
        });
    // When nothing was shown, the popup flag and the held reference are undone.
    if (!shown) {
        inPopup = false;
        forget();
    }
    return shown;
}

void COptionMenu::finishPopup(const std::vector<int32_t>& path, const PopupCallback& done)
{
    // inPopup is cleared first so callbacks may open the menu again.
    inPopup = false;
    // Follow the path to the chosen entry; anything that does not lead to a selectable entry
    // counts as cancelled.
    COptionMenu* menu = this;
    int32_t chosen = -1;
    // For path [2,0], entry 2 of this menu leads to its submenu and entry 0 there must be
    // selectable. An intermediate entry without a submenu, a missing entry, or an empty path
    // leaves nothing chosen, which counts as a cancel.
    for (size_t i = 0; i < path.size() && menu; ++i) {
        CMenuItem* item = menu->getEntry(path[i]);
        if (!item) {
            menu = nullptr;
            break;
        }
        if (i + 1 < path.size()) {
            menu = item->getSubmenu();
        } else if (item->isSelectable()) {
            chosen = path[i];
        }
    }
    bool result = false;
    if (menu && chosen >= 0) {
        SharedPointer<COptionMenu> chosenMenu(menu);
        // The menu that holds the choice records its index; when that is a submenu, the top menu
        // records the index of the top-level entry on the path.
        menu->lastResult = chosen;
        if (menu != this)
            lastResult = path.front();
        // The chosen menu is held while its listeners run.
        menu->choose(chosen);
        result = true;
    }
    // Post-popup listeners are notified for cancels as well, again on a copy of the list.
    for (IOptionMenuListener* l : std::vector<IOptionMenuListener*>(menuListeners))
        l->onOptionMenuPostPopup(this);
    if (done)
        done(this, result);
}

CMouseEventResult COptionMenu::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    (void)where;
    // Only the left button opens the menu, and the press is consumed whatever popup returns.
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    popup();
    return kMouseEventHandledNoMoreEvents;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (!context || (getStyle() & kNoDrawStyle))
        return;
    drawBack(context);
    // Shows the current entry's title, and nothing when there is no current entry.
    if (!(getStyle() & kNoTextStyle))
        if (CMenuItem* item = getCurrent())
            drawPlatformText(context, item->getTitle());
}

} // namespace VSTGUI
