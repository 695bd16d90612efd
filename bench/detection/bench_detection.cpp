// Detection of a 1,600 x 1,000 card page in the drivers' configuration.
#include <benchmark/benchmark.h>

#include <string>

#include "detect_run.h"
#include "render/card.h"

namespace {

cv::Mat cardPage(vantrel::render::CardStyle style, int w, int h)
{
    vantrel::render::FontSet fonts;
    vantrel::render::Card card;
    vantrel::render::Page page;
    std::string error;
    if (!vantrel::render::makeCard(style, 11, w, h, "", fonts, &card, &error) ||
        !vantrel::render::renderPage(card.pageSpec, fonts, &page, &error))
        return cv::Mat(h, w, CV_8U, cv::Scalar(235));
    return page.image;
}

void run(benchmark::State& state, const cv::Mat& page)
{
    vantrel::detect_test::Engine engine;
    size_t strings = 0;
    for (auto _ : state) {
        mo_dtstr_init(engine.h, MO_LAYOUT_LINES, MO_DIRECTION_DECIDE, MO_COLOUR_DECIDE, MO_SKEW_OFF, MO_DISTORTION_ON);
        vantrel::detect_test::runSteps(engine.h, page, cv::Rect(0, 0, page.cols, page.rows), 100);
        MO_INT32 n = 0;
        mo_dtstr_get_num(engine.h, &n);
        strings = static_cast<size_t>(n);
    }
    state.counters["strings"] = static_cast<double>(strings);
}

void BM_DetectJapaneseCard(benchmark::State& state)
{
    static const cv::Mat page = cardPage(vantrel::render::CardStyle::Japanese, 1600, 1000);
    run(state, page);
}

void BM_DetectLatinCard(benchmark::State& state)
{
    static const cv::Mat page = cardPage(vantrel::render::CardStyle::Latin, 1600, 1000);
    run(state, page);
}

}  // namespace

BENCHMARK(BM_DetectJapaneseCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectLatinCard)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
