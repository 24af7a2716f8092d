#pragma once

// An option menu: a list of entries (plain, title, separator, or holding a sub-menu) that pops up
// without blocking: the chosen entry arrives later (from the run loop) and becomes the menu's
// value and current entry, and the listener hears a value change. The value is the entry index
// (0 to the number of entries - 1).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CTextLabel.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class COptionMenu;

class CMenuItem : public CBaseObject
{
public:
    enum Flags : int32_t
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    // A null title is empty; the title "-" makes a separator. submenu is remembered.
    explicit CMenuItem(const char* title, int32_t flags = kNoFlags, COptionMenu* submenu = nullptr);
    ~CMenuItem() override;

    const char* getTitle() const { return title.c_str(); }
    void setTitle(const char* newTitle) { title = newTitle ? newTitle : ""; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t newFlags) { flags = newFlags; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isEnabled() const { return (flags & kDisabled) == 0; }
    bool isChecked() const { return (flags & kChecked) != 0; }
    void setChecked(bool state) { flags = state ? (flags | kChecked) : (flags & ~kChecked); }
    void setEnabled(bool state) { flags = state ? (flags & ~kDisabled) : (flags | kDisabled); }
    // Whether the user can choose this entry in a pop-up.
    bool isSelectable() const { return !isSeparator() && !isTitle() && isEnabled() && submenu == nullptr; }
    COptionMenu* getSubmenu() const { return submenu; }
    void setSubmenu(COptionMenu* menu);

private:
    std::string title;
    int32_t flags;
    COptionMenu* submenu = nullptr;
};

class IOptionMenuListener
{
public:
    virtual ~IOptionMenuListener() = default;
    virtual void onOptionMenuPrePopup(COptionMenu* menu) { (void)menu; }
    virtual void onOptionMenuPostPopup(COptionMenu* menu) { (void)menu; }
};

class COptionMenu : public CParamDisplay
{
public:
    COptionMenu(const CRect& size = CRect(), IControlListener* listener = nullptr, int32_t tag = -1,
                CBitmap* background = nullptr, int32_t style = 0);
    ~COptionMenu() override;

    // Inserts item at index when 0 <= index <= number of entries, else appends; takes over the
    // caller's reference. Returns the item (null for a null item).
    CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
    CMenuItem* addEntry(COptionMenu* submenu, const char* title);
    CMenuItem* addSeparator(int32_t index = -1);
    CMenuItem* getEntry(int32_t index) const;
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    // Releases entry index; false when there is none. Later entries move up.
    bool removeEntry(int32_t index);
    bool removeAllEntry();

    // Makes entry index the current one (and the value index); false, and nothing changes, when
    // there is no such entry or it is a separator. The current index is a position: inserting or
    // removing entries does not move it (an index beyond the last entry becomes -1).
    bool setCurrent(int32_t index);
    int32_t getCurrentIndex() const { return currentIndex; }
    CMenuItem* getCurrent() const { return getEntry(currentIndex); }
    // Clamped to 0..number of entries - 1.
    void setValue(float v) override;

    void setNbItemsPerColumn(int32_t count) { itemsPerColumn = count; }
    int32_t getNbItemsPerColumn() const { return itemsPerColumn; }

    // Called once when a pop-up closes: the menu that popped up and whether an entry was chosen
    // (getLastResult() tells which).
    using PopupCallback = std::function<void(COptionMenu* menu, bool chosen)>;

    // Pops the menu up over the control (below it without kPopupStyle) and returns at once. When
    // the answer comes (later from the run loop; on the headless backend before popup returns):
    // a chosen entry of this menu gets begin edit, current entry and value := its index,
    // valueChanged, end edit; a chosen entry of a sub-menu the same on the sub-menu; then the
    // post-pop-up listeners and done. True when the pop-up opened (done will be called exactly
    // once); false without an open frame, while a pop-up of this menu is open, or when the
    // window cannot show one. The menu keeps itself alive while it is open.
    virtual bool popup(PopupCallback done = {});
    // True from popup() until its answer.
    bool isPopupOpen() const { return inPopup; }
    // The index chosen in the last pop-up of this menu, -1 when it was cancelled.
    int32_t getLastResult() const { return lastResult; }

    // Notice before a pop-up: sub-menus first, then this menu's listeners.
    virtual void beforePopup();
    void registerOptionMenuListener(IOptionMenuListener* l);
    void unregisterOptionMenuListener(IOptionMenuListener* l);

    // Left button: pops up and answers kMouseEventHandledNoMoreEvents.
    CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    // Background, then the current entry's title unless kNoTextStyle.
    void draw(CDrawContext* context) override;

private:
    void updateMax();
    void choose(int32_t index);
    void finishPopup(const std::vector<int32_t>& path, const PopupCallback& done);

    std::vector<CMenuItem*> entries;
    std::vector<IOptionMenuListener*> menuListeners;
    int32_t currentIndex = -1;
    int32_t itemsPerColumn = -1;
    int32_t lastResult = -1;
    bool inPopup = false;
};

} // namespace VSTGUI
