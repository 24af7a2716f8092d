// The preset bar over the product panel drawn through the whole chain (the preset-bar window,
// its controls, their views, the containers, the frame with its zoom) against reference images:
// the bar with a modified preset name at 100 % and 200 %, and with the zoom pop-up open over the
// panel.
//
// Regenerate the references with ZUB_UPDATE_GUI_REFERENCES=1 ./gui_presetbar_tests and look at
// the new PNG files under tests/gui/reference/ before committing them.

#include "BarWindow.h"
#include "FakeMasterController.h"
#include "PresetBarScaleOptionMenu.h"
#include "PresetBarSetupControls.h"
#include "ReferenceImage.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace zubtest;

namespace {

// Compares with the reference, or writes it when references are being updated.
void check(VSTGUI::HeadlessWindow* w, const char* name)
{
    const std::string reference = std::string(ZUB_GUI_REFERENCE_DIR) + "/" + name;
    if (updatingReferences())
        ASSERT_TRUE(w->writePNG(reference.c_str())) << reference;
    else
        expectMatchesReference(w, reference, name);
}

struct RenderedBar
{
    explicit RenderedBar(double zoom)
    {
        manager.zoomPercent = static_cast<int32_t>(zoom * 100 + 0.5);
        binding.manager = &manager;
        manager.trackParameterChange(kParamDecay, 0.6); // "Default *"
        window.manager = &manager;
        EXPECT_TRUE(window.open());
        // What a binding does after opening: the panel shows the current values.
        for (int32_t i = 0; i < kNumParameters; ++i)
            window.updateParameter(i, manager.currentRecord->values[i]);
        window.onIdle();
    }
    ~RenderedBar() { window.close(); }
    VSTGUI::HeadlessWindow* draw()
    {
        window.getZUBFrame()->invalid();
        window.window()->redraw();
        return window.window();
    }

    FakeMasterController binding;
    ZUBPresetManager manager{&binding};
    BarWindow window;
};

} // namespace

TEST(PresetBarRender, TheBarAt100And200Percent)
{
    for (const int zoom : {100, 200}) {
        RenderedBar bar(zoom / 100.0);
        VSTGUI::HeadlessWindow* w = bar.draw();
        EXPECT_EQ(w->getWidth(), 435 * zoom / 100);
        EXPECT_EQ(w->getHeight(), 379 * zoom / 100);
        check(w, zoom == 100 ? "presetbar-zoom100.png" : "presetbar-zoom200.png");
    }
}

TEST(PresetBarRender, TheZoomPopupOverThePanel)
{
    RenderedBar bar(1.0);
    // Taken while nothing covers it: the open list's catchers lie over the whole bar.
    auto* owner = bar.window.controlAt<PresetBarScaleOptionMenuHandler>(OnBar::zoomPopupOwner);
    ASSERT_NE(owner, nullptr);
    bar.window.window()->mouseMoved(VSTGUI::CPoint(30, 13));
    bar.window.onIdle(); // the pointer as the window samples it places the list
    bar.window.window()->click(VSTGUI::CPoint(30, 13));
    bar.window.window()->mouseMoved(VSTGUI::CPoint(60, 58 + 4 * 20 + 10)); // hovering "150%"
    ASSERT_TRUE(owner->isOpen());
    check(bar.draw(), "presetbar-zoom-popup.png");
}

TEST(PresetBarRender, TheNameFieldsTriangleIsOneSolidShapeAtEveryZoom)
{
    // The triangle lies at the right end of the name field (128, 3)-(366, 23): x 352 to 361,
    // y 9 to 17, on the field's light grey. Drawn as one solid black shape, every row and every
    // column of pixels crossing it goes light, black, light: a lighter pixel between two black
    // ones is a seam inside the shape.
    struct Case
    {
        int zoom;
        double nameValue; // 0: browser closed, the triangle points down; 1: open, up
    };
    for (const Case c :
         {Case{100, 0.0}, Case{200, 0.0}, Case{400, 0.0}, Case{100, 1.0}, Case{200, 1.0}, Case{400, 1.0}}) {
        SCOPED_TRACE(testing::Message() << c.zoom << " %, value " << c.nameValue);
        RenderedBar bar(c.zoom / 100.0);
        bar.window.nameField()->setValue(c.nameValue);
        VSTGUI::HeadlessWindow* w = bar.draw();
        const int z = c.zoom / 100;
        const int left = 350 * z, right = 364 * z, top = 6 * z, bottom = 20 * z;
        auto isBlack = [&](int x, int y) {
            const VSTGUI::CColor p = w->getPixel(x, y);
            return p.red <= 0x10 && p.green <= 0x10 && p.blue <= 0x10;
        };
        auto expectOneRun = [&](int x0, int y0, int dx, int dy, int length, const char* what, int at) {
            int first = -1, last = -1;
            for (int i = 0; i < length; ++i) {
                if (isBlack(x0 + i * dx, y0 + i * dy)) {
                    if (first < 0)
                        first = i;
                    last = i;
                }
            }
            for (int i = first; first >= 0 && i <= last; ++i) {
                const int x = x0 + i * dx, y = y0 + i * dy;
                EXPECT_TRUE(isBlack(x, y)) << what << " " << at << ": a lighter pixel at (" << x << ", " << y
                                           << ") inside the triangle";
            }
            return first >= 0;
        };
        int blackRows = 0;
        for (int y = top; y < bottom; ++y)
            blackRows += expectOneRun(left, y, 1, 0, right - left, "row", y) ? 1 : 0;
        for (int x = left; x < right; ++x)
            expectOneRun(x, top, 0, 1, bottom - top, "column", x);
        EXPECT_GE(blackRows, 6 * z) << "the triangle is there";
    }
}
