#include "render/card.h"
#include "render/page.h"

#include <benchmark/benchmark.h>

using namespace vantrel::render;

static void BM_ShapeAndRasteriseLine(benchmark::State& state)
{
    FontSet fonts;
    Font* font = fonts.get("noto-sans-cjk", nullptr);
    const std::u32string text = U"東京都品川区西五反田9-8-7";
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->renderLine(text, int(state.range(0)), Direction::Horizontal));
    }
}
BENCHMARK(BM_ShapeAndRasteriseLine)->Arg(16)->Arg(64);

static void BM_DegradedLinePage(benchmark::State& state)
{
    FontSet fonts;
    LineSpec line;
    line.text = "株式会社ミドリノ精機";
    line.font = "ipam";
    line.pixelSize = 40;
    uint64_t seed = 1;
    for (auto _ : state) {
        Page page;
        renderLinePage(line, 12, 235, photoDegradation(seed++), fonts, &page, nullptr);
        benchmark::DoNotOptimize(page.image.data);
    }
}
BENCHMARK(BM_DegradedLinePage);

static void BM_CardPhoto(benchmark::State& state)
{
    FontSet fonts;
    Card card;
    sampleCard(fonts, &card, nullptr);
    for (auto _ : state) {
        Page page;
        renderPage(card.pageSpec, fonts, &page, nullptr);
        benchmark::DoNotOptimize(page.image.data);
    }
}
BENCHMARK(BM_CardPhoto)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
