// Line recognition on one core: a 40-character Japanese line, every line of a card page and every
// line of a photo-like Latin card page. Uses the built dictionaries when they exist, else a small
// generated one.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "lines/lines_fixture.h"
#include "render/card.h"

using namespace vantrel::render;

namespace {

std::vector<uint8_t> dictionary(const char** name, const char* built = "pvsdicbigje")
{
    std::ifstream in(std::string(VANTREL_RESOURCE_DIR) + "/" + built + ".dic", std::ios::binary);
    std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!img.empty() && pvs_dic_validate(img.data(), img.size()) == 0) {
        *name = built;
        return img;
    }
    *name = "generated 40-class dictionary";
    std::vector<uint16_t> codes;
    for (uint16_t c = 0; c < 40; ++c)
        codes.push_back(static_cast<uint16_t>(0x889F + c));
    return linetest::tiny_dictionary(codes);
}

// Recognises one box of a grey page to the end.
void recognise(linetest::Rig& rig, const cv::Mat& page, int x0, int y0, int x1, int y1)
{
    PVS_HANDLE* p = rig.p;
    MO_UINT8* buf = nullptr;
    pvs_get_work_mem(p, &buf);
    MO_INT32 lw = 0, lh = 0, scale = 0, mark = 0;
    if (pvs_ocr_cutimage(page.data, page.cols, page.rows, 1, x0, y0, x1, y0, x1, y1, x0, y1, buf, &lw, &lh, &scale, 0,
                         &mark) != 0)
        return;
    pvs_ocr_init(p, page.data, page.cols, page.rows, buf, x0, y0, lw, lh, 0, 0, 1, scale, mark);
    for (int guard = 0; guard < 5000 && p->line.state != 0; ++guard)
        if (pvs_ocr_divprocessing(p) < 0) break;
}

void BM_JapaneseLine40(benchmark::State& state)
{
    const char* name = "";
    linetest::Rig rig(linetest::kJapanese, dictionary(&name));
    state.SetLabel(name);
    FontSet fonts;
    LineSpec line;
    line.text = "株式会社ミドリノ精機東京都品川区西五反田九丁目八番七号第三ビル営業本部海外事業部長代";
    line.text = line.text.substr(0, 40 * 3);
    line.font = "ipag";
    line.pixelSize = 40;
    Page page;
    if (!renderLinePage(line, 16, 235, Degradation{}, fonts, &page, nullptr)) {
        state.SkipWithError("line not rendered");
        return;
    }
    for (auto _ : state)
        recognise(rig, page.image, 0, 0, page.image.cols - 1, page.image.rows - 1);
    state.counters["chars"] = rig.work().char_num;
}
BENCHMARK(BM_JapaneseLine40)->Unit(benchmark::kMillisecond);

// Every line of a rendered card page, boxed as the page truth gives it.
void read_page(linetest::Rig& rig, const Page& page)
{
    for (const LineTruth& l : page.lines) {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = 0, y1 = 0;
        for (const cv::Point2d& q : l.box) {
            x0 = std::min(x0, static_cast<int>(q.x) - 1);
            y0 = std::min(y0, static_cast<int>(q.y) - 1);
            x1 = std::max(x1, static_cast<int>(q.x) + 1);
            y1 = std::max(y1, static_cast<int>(q.y) + 1);
        }
        recognise(rig, page.image, std::max(0, x0), std::max(0, y0), std::min(page.image.cols - 1, x1),
                  std::min(page.image.rows - 1, y1));
    }
}

// With the argument 0 the classifier reads the templates themselves, with 1 its first stage
// streams the packed first-stage table.
void BM_CardPage(benchmark::State& state)
{
    const char* name = "";
    linetest::Rig rig(linetest::kJapanese, dictionary(&name));
    rig.use_first_table(state.range(0) == 1);
    state.SetLabel(name);
    FontSet fonts;
    Card card;
    Page page;
    if (!makeCard(CardStyle::Japanese, 11, 1600, 960, "ipag", fonts, &card, nullptr) ||
        !renderPage(card.pageSpec, fonts, &page, nullptr)) {
        state.SkipWithError("card not rendered");
        return;
    }
    for (auto _ : state)
        read_page(rig, page);
    state.counters["lines"] = static_cast<double>(page.lines.size());
}
BENCHMARK(BM_CardPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A photo-like Latin card page under the Latin preset, whose noisy lines are read twice; with the
// argument 1 every line is read once (PVS_OPT_ONE_READING), for the cost of the second readings.
void BM_LatinPhotoCardPage(benchmark::State& state)
{
    const char* name = "";
    linetest::Rig rig(linetest::kLatin, dictionary(&name, "pvsdicbig_l"));
    if (state.range(0) == 1) rig.set_option(linetest::kLatin.option | PVS_OPT_ONE_READING);
    state.SetLabel(name);
    FontSet fonts;
    Card card;
    Page page;
    if (!makeCard(CardStyle::Latin, 12, 1600, 960, "urw-gothic", fonts, &card, nullptr)) {
        state.SkipWithError("card not made");
        return;
    }
    card.pageSpec.degradation = photoDegradation(12, 0.0, 0.0);
    if (!renderPage(card.pageSpec, fonts, &page, nullptr)) {
        state.SkipWithError("card not rendered");
        return;
    }
    for (auto _ : state)
        read_page(rig, page);
    state.counters["lines"] = static_cast<double>(page.lines.size());
}
BENCHMARK(BM_LatinPhotoCardPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
