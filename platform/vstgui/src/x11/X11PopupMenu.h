#pragma once

// A pop-up menu of a frame window on X11 (internal to the toolkit): override-redirect windows
// for the menu and its open sub-menus, drawn by the toolkit, with the pointer and keyboard
// grabbed so a click elsewhere cancels. It never blocks: the window's service picks up the
// answer once isFinished() says so.
// Mouse: a click (or a press, drag and release) on an entry chooses it, a press outside every
// menu cancels, resting on an entry with a sub-menu opens it. Keys: Up and Down move, Right
// opens a sub-menu, Left closes one, Return chooses, Escape cancels.
// Threads: GUI thread only, like the whole toolkit.

#include "X11Display.h"
#include "vstgui/CBitmap.h"

#include <cstdint>
#include <vector>

namespace VSTGUI {

class COptionMenu;

namespace X11 {

class PopupMenu final : public IEventTarget
{
public:
    PopupMenu(Display& display, COptionMenu* menu);
    ~PopupMenu() override;

    // Shows the menu with its top-left corner at (x, y) of the root window and takes the pointer
    // and the keyboard, waiting at most limitMs for the pointer. False when the pointer cannot be
    // taken (another program holds it, or the server did not answer in time).
    bool open(int x, int y, int limitMs);
    bool isFinished() const { return finished; }
    // The chosen entry as a path of indexes; empty when cancelled.
    const std::vector<int32_t>& getResult() const { return result; }

    void handleEvent(const xcb_generic_event_t* event) override;

    // Layout of one menu level, in its window's pixels (public for the tests of the layout).
    struct Item
    {
        CRect rect;
        int32_t index;
        bool selectable;
        bool hasSubmenu;
    };
    static std::vector<Item> layout(COptionMenu* menu, int& width, int& height);

private:
    struct Level
    {
        COptionMenu* menu;
        xcb_window_t window;
        int x, y, width, height;
        std::vector<Item> items;
        SharedPointer<CPlatformBitmap> image;
        int highlighted; // position in items, -1 for none
    };

    void openLevel(COptionMenu* menu, int x, int y);
    void closeLevelsAbove(size_t depth);
    void draw(Level& level);
    // The level and item position under a root point; false when outside every level.
    bool hit(int rootX, int rootY, size_t& level, int& item) const;
    void hover(size_t level, int item);
    void choose(size_t level, int item);
    void finish(std::vector<int32_t> path);
    void onKey(uint32_t keysym);

    Display& display;
    COptionMenu* rootMenu;
    std::vector<Level> levels;
    std::vector<int32_t> result;
    xcb_gcontext_t gc = 0;
    xcb_timestamp_t openedAt = 0;
    bool pressedInside = false;
    bool grabbed = false;
    bool finished = false;
};

} // namespace X11
} // namespace VSTGUI
