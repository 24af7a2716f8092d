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
    bar.window.window()->mouseMoved(VSTGUI::CPoint(30, 13));
    bar.window.onIdle(); // the pointer as the window samples it places the list
    bar.window.window()->click(VSTGUI::CPoint(30, 13));
    bar.window.window()->mouseMoved(VSTGUI::CPoint(60, 58 + 4 * 20 + 10)); // hovering "150%"
    ASSERT_TRUE(bar.window.getZoomPopupOwner()->isOpen());
    check(bar.draw(), "presetbar-zoom-popup.png");
}
