// A knob draw is one blit of one cell of the shared film strip: no decode and no scaling per
// draw. Compare BM_KnobDraw with BM_LargeKnobDecode in one run: the draw should cost a small
// fraction of a per-draw decode (the ratio, not the absolute times, is the figure to watch).

#include "CZUBBaseControlWrapper.h"
#include "CZUBBitmap.h"
#include "ZUBAnimKnob.h"
#include "ZUBGuiGlobals.h"
#include "ZUBImageIds.h"
#include "ZUBResource.h"

#include "vstgui/CDrawContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

void BM_KnobDraw(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 70, 70);
    auto* context = new VSTGUI::CDrawContext(surface);
    auto* knob = new ZUBAnimKnob(ZUBRect{0, 0, 70, 70}, 2, getSharedBitmap(kBitmapLargeKnob), 301, 17);
    auto* view = new Quendra::CZUBBaseControlWrapper(VSTGUI::CRect(0, 0, 70, 70), nullptr, 2, nullptr, knob);
    knob->setPeer(view->getEngineView());
    double value = 0.0;
    for (auto _ : state) {
        knob->setValue(value);
        view->draw(context);
        value = value >= 1.0 ? 0.0 : value + 0.01;
    }
    view->forget();
    context->forget();
    cairo_surface_destroy(surface);
}

void BM_LargeKnobDecode(benchmark::State& state)
{
    for (auto _ : state) {
        auto* strip = new CZUBBitmap(kBitmapLargeKnob);
        benchmark::DoNotOptimize(strip->getWidth());
        strip->forget();
    }
}

} // namespace

BENCHMARK(BM_KnobDraw);
BENCHMARK(BM_LargeKnobDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
