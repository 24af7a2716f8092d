// The preset browser (in each group) and the configuration menu drawn through the whole chain
// over the product panel at 100 %, against reference images.
//
// Regenerate the references with ZUB_UPDATE_GUI_REFERENCES=1 ./gui_browser_tests and look at the
// new PNG files under tests/gui/reference/ before committing them.

#include "BarInstance.h"
#include "BrowserTestSupport.h"
#include "ReferenceImage.h"
#include "ZUBIndexSpace.h"
#include "ZUBSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace zubtest;
using VSTGUI::CPoint;

namespace {

struct Scene
{
    const char* name;
    std::function<void(Instance&)> show;
};

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

class BrowserRender : public ::testing::TestWithParam<Scene>
{
};

void clickAt(Instance& instance, const CPoint& at)
{
    instance.click(at.x, at.y);
}

} // namespace

TEST_P(BrowserRender, MatchesTheReferenceImage)
{
    const Scene& scene = GetParam();
    makeMixedUserFolder(userPresetFolderOf(useTemporaryHome()));
    gZoomPercent = 100;
    Instance instance;
    const double values[kNumParameters] = {0.5, 0.25, 0.6, 0.75, 0.25, 0.5, 0.0, 0.0};
    for (int32_t i = 0; i < kNumParameters; ++i)
        instance.window.updateParameter(i, values[i]);
    instance.window.idle(); // the stored zoom
    scene.show(instance);
    VSTGUI::HeadlessWindow* w = instance.window.window();
    instance.window.getZUBFrame()->invalid();
    w->redraw();
    ASSERT_EQ(w->getWidth(), 435);
    ASSERT_EQ(w->getHeight(), 379);

    const std::string reference = std::string(ZUB_GUI_REFERENCE_DIR) + "/" + scene.name + "-100.png";
    if (updatingReferences()) {
        ASSERT_TRUE(w->writePNG(reference.c_str())) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    expectMatchesReference(w, reference, scene.name);
}

INSTANTIATE_TEST_SUITE_P(Overlays, BrowserRender,
                         ::testing::Values(
                             // "Low & Dark" loaded, the pointer over "Bright".
                             Scene{"browser-application",
                                   [](Instance& i) {
                                       clickAt(i, kPresetNameAt);
                                       clickAt(i, presetCellAt(3));
                                       i.window.window()->mouseMoved(presetCellAt(1));
                                   }},
                             // "High" picked among the designer's presets.
                             Scene{"browser-designer",
                                   [](Instance& i) {
                                       clickAt(i, kPresetNameAt);
                                       clickAt(i, groupLabelAt(1));
                                       clickAt(i, presetCellAt(2));
                                       i.window.window()->mouseMoved(CPoint(300, 320));
                                   }},
                             // "warm" loaded from the sub-folder Pads, shown under "All"; the pointer on the
                             // status line's middle, which opens the folder.
                             Scene{"browser-mypresets",
                                   [](Instance& i) {
                                       clickAt(i, kPresetNameAt);
                                       clickAt(i, groupLabelAt(2));
                                       clickAt(i, presetCellAt(4));
                                       i.window.window()->mouseMoved(kStatusMiddleAt);
                                   }},
                             // The configuration menu with the pointer over "Open".
                             Scene{"configmenu",
                                   [](Instance& i) {
                                       clickAt(i, kConfigButtonAt);
                                       i.window.window()->mouseMoved(CPoint(318, 117));
                                   }}),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });
