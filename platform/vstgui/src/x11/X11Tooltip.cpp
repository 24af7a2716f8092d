/*
 * Shows a tooltip in an override-redirect window. show splits the text into lines, measures them
 * with the default font on a one-pixel probe bitmap, and sizes the window to fit within the
 * screen. It creates the window and its graphics context on the first call and reuses them
 * afterwards, painting each text into an image that it copies to the window. Expose events reach
 * handleEvent through the display and repaint from that image; hide only unmaps the window.
 */
#include "X11Tooltip.h"

#include "vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VSTGUI::X11 {

namespace {

constexpr int kPaddingX = 4;
// Height grows by line count: three lines give 18 + 2 * 15 = 48 pixels.
constexpr int kHeight = 18;     // of a tooltip of one line
constexpr int kLineHeight = 15; // added by every further line
const CColor kTooltipBack(255, 255, 225, 255);
const CColor kTooltipBorder(118, 118, 118, 255);

// The lines of a tooltip text: editors write their tooltips with line feeds ("Decay:\nSets the
// reverberation decay time.\n"), which the font would draw as boxes. A final line feed ends the
// last line and adds none.
std::vector<std::string> linesOf(const std::string& text)
{
    // "a\nb\n" gives "a" and "b", because the loop stops once start reaches the end. "\n\n" gives
    // two empty lines.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Strips a carriage return ending a line, so CR LF text keeps only its characters.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    // Empty text still yields one empty line, which keeps lines.size() - 1 from wrapping below.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

} // namespace

Tooltip::~Tooltip()
{
    if (window && display.isConnected()) {
        display.removeTarget(window);
        xcb_destroy_window(display.getConnection(), window);
        xcb_free_gc(display.getConnection(), gc);
        display.flush();
    }
}

void Tooltip::show(int x, int y, const std::string& text)
{
    xcb_connection_t* c = display.getConnection();
    if (!c)
        return;
    const std::vector<std::string> lines = linesOf(text);
    // Measure the lines with the toolkit's default font.
    CCoord textWidth = 0;
    // If the probe cannot be made, textWidth stays 0 and the tooltip is just its padding, 8 pixels
    // wide.
    if (SharedPointer<CPlatformBitmap> probe = CPlatformBitmap::create(1, 1)) {
        CDrawContext context(probe->getSurface());
        context.setFont(getDefaultFont(), 12);
        for (const std::string& line : lines)
            textWidth = std::max<CCoord>(textWidth, context.getStringWidth(line.c_str()));
    }
    // A widest line of 83.2 gives ceil 84 plus 8 padding, 92; the width never exceeds 1000.
    const int width = std::min(int(std::ceil(textWidth)) + 2 * kPaddingX, 1000);
    const int height = kHeight + int(lines.size() - 1) * kLineHeight;
    xcb_screen_t* screen = display.getScreen();
    // x = 1900 on a 1920-pixel screen with width 92 becomes 1828; a window wider than the screen
    // starts at 0.
    x = std::max(0, std::min(x, int(screen->width_in_pixels) - width));
    y = std::max(0, std::min(y, int(screen->height_in_pixels) - height));

    if (!window) {
        window = xcb_generate_id(c);
        // Values follow the mask bits in ascending order: background, border, override-redirect,
        // event mask, colour map.
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1, XCB_EVENT_MASK_EXPOSURE,
                                   screen->default_colormap};
        xcb_create_window(c, screen->root_depth, window, screen->root, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                              XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                          values);
        display.setAtomProperty(window, Atom::NetWmWindowType, Atom::NetWmWindowTypeTooltip);
        gc = xcb_generate_id(c);
        const uint32_t gcValues[] = {0};
        xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
        display.addTarget(window, this);
    }
    // Rebuilt on every show at the new size; if creation fails, redraw copies nothing.
    image = CPlatformBitmap::create(width, height);
    if (image) {
        CDrawContext context(image->getSurface());
        const CRect all(0, 0, width, height);
        context.setFillColor(kTooltipBack);
        context.setFrameColor(kTooltipBorder);
        context.drawRect(all, kDrawFilledAndStroked);
        context.setFont(getDefaultFont(), 12);
        context.setFontColor(kBlackCColor);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Line i starts at i * 15 in an 18-pixel box, so neighbouring boxes overlap by 3
            // pixels.
            const CCoord top = CCoord(i) * kLineHeight;
            context.drawString(lines[i].c_str(), CRect(kPaddingX, top, width - kPaddingX, top + kHeight),
                               kLeftText);
        }
        context.endDraw();
    }
    const uint32_t geometry[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height),
                                 XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         geometry);
    xcb_map_window(c, window);
    visible = true;
    // Paints at once rather than waiting for the first expose.
    redraw();
    display.flush();
}

void Tooltip::hide()
{
    // A second hide, or one before any show, does nothing.
    if (!visible)
        return;
    visible = false;
    if (window && display.isConnected()) {
        xcb_unmap_window(display.getConnection(), window);
        display.flush();
    }
}

void Tooltip::redraw()
{
    if (image && visible)
        display.putImage(window, gc, *image, CRect(0, 0, image->getPixelWidth(), image->getPixelHeight()));
}

void Tooltip::handleEvent(const xcb_generic_event_t* event)
{
    // Masking the high bit lets a sent Expose repaint too.
    if ((event->response_type & 0x7f) == XCB_EXPOSE)
        redraw();
}

} // namespace VSTGUI::X11
