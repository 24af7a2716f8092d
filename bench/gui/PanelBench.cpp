// The whole product panel drawn through the toolkit, as its window draws it: a full redraw, one
// knob change (the knob and its value text) and a knob swept through all its frames at 70, 100,
// 150, 200 and 400 %, and an idle tick with nothing changed. Read the figures as ratios within one run: a
// full redraw at any zoom against the full redraw at 100 %, a knob change against the knob change at 100 %.
// The counter drawn_px is the window area one redraw covers; an idle tick must draw nothing (draws_per_tick
// counts only the window's deliberate whole redraw every 101st tick).

#include "ZUBFrame.h"
#include "ZUBIndexSpace.h"
#include "ZUBVSTGUIEditorWrapperV2.h"

#include "vstgui/CFrame.h"
#include "vstgui/Headless.h"

#include <benchmark/benchmark.h>

namespace {

// An open window at a zoom, every value shown, everything drawn once (images decoded).
class PanelWindow
{
public:
    explicit PanelWindow(int zoomPercent)
    {
        VSTGUI::Headless::reset();
        window = new Quendra::ZUBVSTGUIEditorWrapperV2();
        window->open(nullptr, VSTGUI::kPlatformHeadless);
        const double values[kNumParameters] = {0.5, 0.25, 0.6, 0.4, 0.75, 0.5, 0.2, 1.0};
        for (int32_t i = 0; i < kNumParameters; ++i)
            window->updateParameter(i, values[i]);
        const double zoom = zoomPercent / 100.0;
        window->getFrame()->setSize(static_cast<int>(435 * zoom), static_cast<int>(379 * zoom));
        window->getZUBFrame()->setZoom(zoom);
        headless = VSTGUI::Headless::windowOf(window->getFrame());
        window->invalidateFrame();
        headless->redraw();
    }
    ~PanelWindow()
    {
        window->close();
        window->release();
    }
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    double pendingArea() const
    {
        const VSTGUI::CRect r = headless->getPendingRect();
        return r.getWidth() * r.getHeight();
    }

    Quendra::ZUBVSTGUIEditorWrapperV2* window;
    VSTGUI::HeadlessWindow* headless;
};

void BM_PanelFullRedraw(benchmark::State& state)
{
    PanelWindow panel(static_cast<int>(state.range(0)));
    double area = 0;
    for (auto _ : state) {
        panel.window->invalidateFrame();
        area = panel.pendingArea();
        panel.headless->redraw();
    }
    state.counters["drawn_px"] = area;
}

void BM_PanelKnobChange(benchmark::State& state)
{
    PanelWindow panel(static_cast<int>(state.range(0)));
    double area = 0;
    bool up = false;
    for (auto _ : state) {
        up = !up;
        panel.window->updateParameter(kParamDecay, up ? 0.7 : 0.3);
        area = panel.pendingArea();
        panel.headless->redraw();
    }
    state.counters["drawn_px"] = area;
}

// A knob turned through every frame of its film strip, one frame per change, as a drag does (the
// knob change above moves between two frames). Each frame is shown once before timing: reduced
// strips are scaled whole when first drawn, enlarged ones frame by frame as frames are first
// shown; this measures the turns after that, which copy a cell.
void BM_PanelKnobSweep(benchmark::State& state)
{
    PanelWindow panel(static_cast<int>(state.range(0)));
    const auto turn = [&](int step) {
        panel.window->updateParameter(kParamDecay, (step % 301) / 300.0);
        panel.headless->redraw();
    };
    for (int step = 0; step < 301; ++step)
        turn(step);
    int step = 0;
    for (auto _ : state)
        turn(step++);
}

void BM_PanelIdleTick(benchmark::State& state)
{
    PanelWindow panel(100);
    const uint32_t before = panel.headless->getRedrawCount();
    int64_t ticks = 0;
    int64_t drawsBesideRefresh = 0;
    for (auto _ : state) {
        const int32_t countdown = panel.window->getRefreshCountdown();
        panel.window->onIdle();
        const int32_t drawn = panel.headless->redraw();
        if (countdown != 0)
            drawsBesideRefresh += drawn;
        ++ticks;
    }
    state.counters["draws_per_tick"] =
        static_cast<double>(panel.headless->getRedrawCount() - before) / static_cast<double>(ticks);
    state.counters["draws_beside_refresh"] = static_cast<double>(drawsBesideRefresh);
}

} // namespace

BENCHMARK(BM_PanelFullRedraw)->Arg(70)->Arg(100)->Arg(150)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelKnobChange)->Arg(70)->Arg(100)->Arg(150)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelKnobSweep)->Arg(70)->Arg(100)->Arg(150)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelIdleTick)->Unit(benchmark::kMicrosecond);
