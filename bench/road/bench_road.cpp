// The whole card road on one core: a rendered card photo through the recognition driver
// (dictionary images, detection, both passes, post calls, result file).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"
#include "render/card.h"

using namespace vantrel::render;

namespace {

void road(benchmark::State &state, CardStyle style, const char *font, bool japanese)
{
    FontSet fonts;
    Card card;
    Page page;
    std::string error;
    if (!makeCard(style, 11, 1600, 960, font, fonts, &card, &error) || !renderPage(card.pageSpec, fonts, &page, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const QImage photo =
        QImage(page.image.data, page.image.cols, page.image.rows, static_cast<qsizetype>(page.image.step),
               QImage::Format_Grayscale8)
            .copy();
    QTemporaryDir home;
    const QByteArray homePath = home.path().toUtf8();
    const QByteArray bundle(ncafResourceDir());
    auto driver = japanese ? applyNcaf : applyNcaf_en;
    for (auto _ : state) {
        state.PauseTiming();
        unsigned char *block = buildPixelBlock(photo); // the driver takes it over
        state.ResumeTiming();
        driver(const_cast<char *>(homePath.constData()), const_cast<char *>(bundle.constData()), block,
               block + kPixelBlockHeader, photo.width(), photo.height());
    }
    state.SetLabel(font);
}

void BM_RoadJapaneseCard(benchmark::State &state) { road(state, CardStyle::Japanese, "motoya-cedar", true); }
BENCHMARK(BM_RoadJapaneseCard)->Unit(benchmark::kMillisecond);

void BM_RoadLatinCard(benchmark::State &state) { road(state, CardStyle::Latin, "urw-gothic", false); }
BENCHMARK(BM_RoadLatinCard)->Unit(benchmark::kMillisecond);

// The part of a run that reads and checks the dictionary images (every run loads them).
void BM_DictionaryImages(benchmark::State &state)
{
    const char *bundle = ncafResourceDir();
    const NcafEngine &e = ncafEngine();
    struct Image {
        const char *name;
        bool word;
    };
    const Image images[] = {{"/pvsdicbig_l.dic", false}, {"/pvsdicbig_card_jp.dic", false}, {"/pvsdicbigje.dic", false},
                            {"/nc.a", true},             {"/nc_l.a", true},                 {"/sei.a", true},
                            {"/mei.a", true}};
    for (auto _ : state) {
        for (const Image &image : images) {
            unsigned char *buf = nullptr;
            long length = 0;
            if (load_file2(bundle, image.name, &buf, &length) != 0) {
                state.SkipWithError(image.name);
                return;
            }
            const MO_UINT32 n = static_cast<MO_UINT32>(length);
            benchmark::DoNotOptimize(image.word ? e.validate_word_dic(buf, n) : e.validate_recognition_dic(buf, n));
            free_memory(&buf);
        }
    }
}
BENCHMARK(BM_DictionaryImages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
