// Speed of the toolkit's text and bitmap drawing (Google Benchmark; compare within one run).
// Text: one line of the preset bar's size drawn from cached glyph images against filling the
// glyph outlines; bitmaps: one knob cell from a film strip of the product's size at 100 % and
// 200 % zoom.

#include "FontSystem.h"
#include "vstgui/vstgui.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

using namespace VSTGUI;

namespace {

const char kLine[] = "Decay 42 %  Factory / Warm hall";

void textFromGlyphImages(benchmark::State& state)
{
    auto context = COffscreenContext::create(435, 379, 1.5);
    FontSystem::Face* face = FontSystem::resolve("Arial", 0);
    cairo_t* cr = context->getCairo();
    int row = 0;
    for (auto _ : state) {
        FontSystem::drawText(cr, face, 14, 4, 20 + (row++ % 300), kLine, true);
        benchmark::ClobberMemory();
    }
}

void textFromOutlines(benchmark::State& state)
{
    auto context = COffscreenContext::create(435, 379, 1.5);
    FontSystem::Face* face = FontSystem::resolve("Arial", 0);
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_scale(cr, 1.5, 1.5);
    int row = 0;
    for (auto _ : state) {
        cairo_new_path(cr);
        FontSystem::appendText(cr, face, 14, 4, 20 + (row++ % 300), kLine);
        cairo_fill(cr);
        benchmark::ClobberMemory();
    }
    cairo_restore(cr);
}

void knobCell(benchmark::State& state)
{
    // A strip with content (an untouched image is known to be clear and costs nothing to draw).
    auto art = COffscreenContext::create(1190, 1260, 2.0);
    for (int i = 0; i < 18; ++i) {
        art->setFillColor(CColor(uint8_t(i * 14), 90, uint8_t(255 - i * 14), 200));
        art->drawEllipse(CRect(0, i * 70, 1190, i * 70 + 70), kDrawFilled);
    }
    art->endDraw();
    SharedPointer<CBitmap> strip(art->getBitmap());
    auto context = COffscreenContext::create(435, 379, double(state.range(0)) / 100.0);
    int frame = 0;
    for (auto _ : state) {
        const int f = frame++ % 301;
        strip->draw(context.get(), CRect(10, 10, 80, 80), CPoint((f / 18) * 70, (f % 18) * 70));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(textFromGlyphImages);
BENCHMARK(textFromOutlines);
BENCHMARK(knobCell)->Arg(100)->Arg(200);
BENCHMARK_MAIN();
