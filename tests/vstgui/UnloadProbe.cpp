// A plug-in-like module that links its own copy of the toolkit: the unload test loads and unloads
// it again and again. Exports only the two functions of UnloadProbe.map.

#include "FontSystem.h"
#include "vstgui/Headless.h"
#include "vstgui/vstgui.h"

#include <cairo.h>

#include <vector>

using namespace VSTGUI;

namespace {
int gStateMarker = 0;
} // namespace

// The address of a variable of this module's own: differs between two loaded copies.
extern "C" __attribute__((visibility("default"))) void* zubToolkitStateAddress()
{
    return &gStateMarker;
}

// Uses the toolkit as an editor would: fonts of both families at a zoom, a decoded PNG, an
// offscreen surface and a timer. Answers the number of font faces it loaded (0 on failure).
extern "C" __attribute__((visibility("default"))) int zubToolkitProbe()
{
    VSTGUI::init(&gStateMarker);
    auto* frame = new CFrame(CRect(0, 0, 300, 100), nullptr);
    if (!frame->open(nullptr, kPlatformHeadless)) {
        frame->forget();
        return 0;
    }
    auto* title = new CTextLabel(CRect(0, 0, 300, 50), "Harpenfold");
    auto* comic = new CFontDesc("Comic Sans MS", 20, kBoldFace);
    title->setFont(comic);
    comic->forget();
    frame->addView(title);
    frame->addView(new CTextLabel(CRect(0, 50, 300, 100), "Decay 42 %"));

    // A PNG made here and decoded by the toolkit.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* bytes, unsigned int length) {
            static_cast<std::vector<uint8_t>*>(closure)->insert(
                static_cast<std::vector<uint8_t>*>(closure)->end(), bytes, bytes + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    auto* background = new CBitmap(CPlatformBitmap::createFromPNG(png.data(), png.size()));
    frame->setBackground(background);
    background->forget();

    auto timer = owned(new CVSTGUITimer([](CVSTGUITimer*) {}, 30));
    frame->setZoom(1.5);
    Headless::windowOf(frame)->redraw();
    Headless::advanceTime(100);
    auto offscreen = COffscreenContext::create(50, 20, 2.0);
    offscreen->drawString("x", CPoint(2, 15));
    const int faces = FontSystem::getLoadedFaceCount();
    frame->close();
    return faces;
}
