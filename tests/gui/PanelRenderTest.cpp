// The product panel's two faces rendered in the window (band above, panel below) at 100 % and
// 400 % and compared with reference images. The art changes now and then: regenerate the
// references with
//   ZUB_UPDATE_GUI_REFERENCES=1 ./gui_render_tests
// (the same command as for RenderTest.cpp) and look at them under tests/gui/reference/ before
// committing them.

#include "BindingWindow.h"
#include "ReferenceImage.h"
#include "ZUBFrame.h"
#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <string>

using namespace zubtest;
using namespace VSTGUI;

namespace {

struct Face
{
    const char* name;
    bool rear;
    int zoomPercent;
};

std::string facePath(const Face& face)
{
    return std::string(ZUB_GUI_REFERENCE_DIR) + "/harpenfold-" + face.name + "-" +
           std::to_string(face.zoomPercent) + ".png";
}

class HarpenfoldRender : public ::testing::TestWithParam<Face>
{
};

} // namespace

TEST_P(HarpenfoldRender, MatchesTheReferenceImage)
{
    const Face face = GetParam();
    Headless::reset();
    Steinberg::IPtr<BindingWindow> window = makeBindingWindow();
    ASSERT_TRUE(window->openHeadless());
    // Every value label shows a value; the switch is on.
    const double values[kNumParameters] = {0.5, 0.25, 0.6, 0.4, 0.75, 0.5, 0.2, 1.0};
    for (int32_t i = 0; i < kNumParameters; ++i)
        window->updateParameter(i, values[i]);
    if (face.rear)
        window->updateParameter(kIndexShowRearPanel, 1.0);
    // What the zooming window does: the frame's size in window pixels and its scale.
    const double zoom = face.zoomPercent / 100.0;
    window->getFrame()->setSize(435 * zoom, 379 * zoom);
    window->getZUBFrame()->setZoom(zoom);
    HeadlessWindow* w = window->window();
    window->invalidateFrame();
    w->redraw();
    ASSERT_EQ(w->getWidth(), static_cast<int32_t>(435 * zoom));
    ASSERT_EQ(w->getHeight(), static_cast<int32_t>(379 * zoom));

    const std::string reference = facePath(face);
    if (updatingReferences()) {
        ASSERT_TRUE(w->writePNG(reference.c_str())) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    expectMatchesReference(w, reference,
                           std::string(face.name) + " " + std::to_string(face.zoomPercent) + " %");
}

INSTANTIATE_TEST_SUITE_P(Faces, HarpenfoldRender,
                         ::testing::Values(Face{"front", false, 100}, Face{"front", false, 400},
                                           Face{"rear", true, 100}, Face{"rear", true, 400}),
                         [](const ::testing::TestParamInfo<Face>& info) {
                             return std::string(info.param.name) + std::to_string(info.param.zoomPercent);
                         });
