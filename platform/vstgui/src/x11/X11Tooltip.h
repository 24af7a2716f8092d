#pragma once

// A tooltip of a frame window: a small override-redirect window near the pointer with a few lines
// of text (internal to the X11 backend).
// Threads: GUI thread only, like the whole toolkit.

#include "X11Display.h"
#include "vstgui/CBitmap.h"

#include <string>

namespace VSTGUI::X11 {

class Tooltip final : public IEventTarget
{
public:
    explicit Tooltip(Display& display) : display(display) {}
    ~Tooltip() override;

    // Shows text, one line for each line feed, with its top-left corner at (x, y) of the root
    // window (kept on the screen).
    void show(int x, int y, const std::string& text);
    void hide();
    bool isVisible() const { return visible; }
    xcb_window_t getWindow() const { return window; }

    void handleEvent(const xcb_generic_event_t* event) override;

private:
    void redraw();

    Display& display;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    SharedPointer<CPlatformBitmap> image;
    bool visible = false;
};

} // namespace VSTGUI::X11
