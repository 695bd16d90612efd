// The whole card road on one core: a rendered card photo through the recognition driver
// (dictionary images, detection, both passes, post calls, result file), and the reference
// OCR (jpn+eng, one thread) on the same images in the same run when it is installed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <time.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>

#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"
#include "render/card.h"

#ifdef VANTREL_REFERENCE_OCR
#include <tesseract/baseapi.h>
#endif

using namespace vantrel::render;

namespace {

struct CardCase {
    const char *name;
    CardStyle style;
    const char *font;
    bool japanese;
};

const CardCase kJapanese = {"japanese", CardStyle::Japanese, "motoya-cedar", true};
const CardCase kLatin = {"latin", CardStyle::Latin, "urw-gothic", false};

// The grey card photo of a case, rendered once per run; null when rendering failed.
const QImage *cardPhoto(const CardCase &c, std::string *error)
{
    static std::map<std::string, QImage> photos;
    auto it = photos.find(c.name);
    if (it != photos.end()) return &it->second;
    FontSet fonts;
    Card card;
    Page page;
    if (!makeCard(c.style, 11, 1600, 960, c.font, fonts, &card, error) ||
        !renderPage(card.pageSpec, fonts, &page, error))
        return nullptr;
    const QImage photo = QImage(page.image.data, page.image.cols, page.image.rows,
                                static_cast<qsizetype>(page.image.step), QImage::Format_Grayscale8)
                             .copy();
    return &photos.emplace(c.name, photo).first->second;
}

// Mean milliseconds per card of one side: wall clock, and the CPU time of the running
// thread, which other work on a loaded machine does not stretch.
struct Figures {
    double wall = 0;
    double cpu = 0;
};

// Figures of each side by case name, for the closing comparison.
std::map<std::string, Figures> &engineMs()
{
    static std::map<std::string, Figures> m;
    return m;
}
std::map<std::string, Figures> &referenceMs()
{
    static std::map<std::string, Figures> m;
    return m;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times the runs of one side; the mean per run goes into the side's figures at the end.
struct Timer {
    Figures total;
    std::chrono::steady_clock::time_point wall;
    double cpu = 0;
    void start()
    {
        wall = std::chrono::steady_clock::now();
        cpu = threadCpuMs();
    }
    void stop()
    {
        total.cpu += threadCpuMs() - cpu;
        total.wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    }
    void store(std::map<std::string, Figures> &side, const char *name, benchmark::IterationCount runs) const
    {
        if (runs <= 0) return;
        const double n = static_cast<double>(runs);
        side[name] = {total.wall / n, total.cpu / n};
    }
};

void road(benchmark::State &state, const CardCase &c)
{
    std::string error;
    const QImage *photo = cardPhoto(c, &error);
    if (photo == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    QTemporaryDir home;
    const QByteArray homePath = home.path().toUtf8();
    const QByteArray bundle(ncafResourceDir());
    auto driver = c.japanese ? applyNcaf : applyNcaf_en;
    // one run outside the timing reads the dictionary images, which later runs share
    unsigned char *warm = buildPixelBlock(*photo);
    driver(const_cast<char *>(homePath.constData()), const_cast<char *>(bundle.constData()), warm,
           warm + kPixelBlockHeader, photo->width(), photo->height());
    Timer timer;
    for (auto _ : state) {
        state.PauseTiming();
        unsigned char *block = buildPixelBlock(*photo);  // the driver takes it over
        state.ResumeTiming();
        timer.start();
        driver(const_cast<char *>(homePath.constData()), const_cast<char *>(bundle.constData()), block,
               block + kPixelBlockHeader, photo->width(), photo->height());
        timer.stop();
    }
    timer.store(engineMs(), c.name, state.iterations());
    state.SetLabel(c.font);
}

void BM_RoadJapaneseCard(benchmark::State &state)
{
    road(state, kJapanese);
}
BENCHMARK(BM_RoadJapaneseCard)->Unit(benchmark::kMillisecond);

void BM_RoadLatinCard(benchmark::State &state)
{
    road(state, kLatin);
}
BENCHMARK(BM_RoadLatinCard)->Unit(benchmark::kMillisecond);

#ifdef VANTREL_REFERENCE_OCR
// The reference OCR on the same grey image: languages jpn+eng, automatic page layout, one
// thread (main() fixes the thread limit before the library starts). Its models are loaded
// once, outside the timing, as the drivers keep their dictionary images between runs.
void reference(benchmark::State &state, const CardCase &c)
{
    std::string error;
    const QImage *photo = cardPhoto(c, &error);
    if (photo == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "jpn+eng") != 0) {
        state.SkipWithError("reference OCR: jpn+eng data not found");
        return;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    Timer timer;
    size_t textBytes = 0;
    for (auto _ : state) {
        timer.start();
        api.SetImage(photo->constBits(), photo->width(), photo->height(), 1, static_cast<int>(photo->bytesPerLine()));
        char *text = api.GetUTF8Text();
        timer.stop();
        textBytes = text != nullptr ? std::strlen(text) : 0;
        delete[] text;
    }
    api.End();
    timer.store(referenceMs(), c.name, state.iterations());
    state.counters["text_bytes"] = static_cast<double>(textBytes);
    state.SetLabel(c.font);
}

void BM_ReferenceJapaneseCard(benchmark::State &state)
{
    reference(state, kJapanese);
}
BENCHMARK(BM_ReferenceJapaneseCard)->Unit(benchmark::kMillisecond);

void BM_ReferenceLatinCard(benchmark::State &state)
{
    reference(state, kLatin);
}
BENCHMARK(BM_ReferenceLatinCard)->Unit(benchmark::kMillisecond);
#endif

// The part of a run that reads and checks the dictionary images (every run loads them).
void BM_DictionaryImages(benchmark::State &state)
{
    const char *bundle = ncafResourceDir();
    const NcafEngine &e = ncafEngine();
    struct Image {
        const char *name;
        bool word;
    };
    const Image images[] = {{"/pvsdicbig_l.dic", false},
                            {"/pvsdicbig_card_jp.dic", false},
                            {"/pvsdicbigje.dic", false},
                            {"/nc.a", true},
                            {"/nc_l.a", true},
                            {"/sei.a", true},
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

// Both sides per card and how many times faster the road is, by wall clock and by CPU time.
void printComparison()
{
    for (const CardCase *c : {&kJapanese, &kLatin}) {
        const auto e = engineMs().find(c->name);
        const auto r = referenceMs().find(c->name);
        if (e == engineMs().end() || r == referenceMs().end() || e->second.wall <= 0 || e->second.cpu <= 0) continue;
        std::printf("side by side, %s card: road %.1f ms, reference OCR %.1f ms, ratio %.2f; "
                    "CPU time: road %.1f ms, reference OCR %.1f ms, ratio %.2f\n",
                    c->name, e->second.wall, r->second.wall, r->second.wall / e->second.wall, e->second.cpu,
                    r->second.cpu, r->second.cpu / e->second.cpu);
    }
}

}  // namespace

int main(int argc, char **argv)
{
#ifdef VANTREL_REFERENCE_OCR
    // The reference library's thread pool reads its limit when the process starts: start again
    // with one thread unless that is already set.
    const char *limit = std::getenv("OMP_THREAD_LIMIT");
    if (limit == nullptr || std::strcmp(limit, "1") != 0) {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "bench_road: could not restart with one reference thread; its figures use more\n");
    }
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printComparison();
    return 0;
}
