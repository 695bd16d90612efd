// vantrel-train: trains the three recognition dictionaries from rendered, degraded
// and engine-binarised text lines, checks them and measures them on held-out fonts.
// The phases and the files that hold them are listed in trainer.h; the options in options.cpp.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "options.h"
#include "trainer.h"

namespace fs = std::filesystem;
using namespace vantrel::train;

int main(int argc, char** argv)
{
    Options o = defaultOptions();
    std::string why;
    switch (parseOptions(argc, argv, o, &why)) {
    case Parsed::Help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case Parsed::Refused:
        std::fprintf(stderr, "vantrel-train: %s\n%s", why.c_str(), usageText().c_str());
        return 2;
    case Parsed::Run:
        break;
    }
    Timing timing;
    timing.start = Timing::Clock::now();

    const FontLists fonts = trainingFonts(o);
    std::string provenance, key;
    if (!provenanceAndKey(o, fonts, &provenance, &key)) return 1;
    fs::create_directories(o.out);
    if (takeFromCache(o, key)) return 0;

    Plan plan;
    planLines(o, fonts, plan);
    timing.plan = Timing::Clock::now();
    Samples samples;
    harvestSamples(o, fonts, plan, samples);
    timing.samples = Timing::Clock::now();

    Models models;
    trainDictionaryModels(o, plan, samples, models);
    std::ostringstream report;
    report << "Recognition dictionaries, " << provenance << "\n" << sampleSummary(plan, samples, models);
    const Calibration cal = calibrate(o, plan, samples, models, report, timing);
    timing.second = Timing::Clock::now();

    const bool ok = buildDictionaries(o, fonts, plan, samples, models, cal, provenance, report);
    timing.end = Timing::Clock::now();
    report << timingLine(timing, o.threads);
    std::fputs(report.str().c_str(), stdout);
    if (!ok) return 1;
    writeText(fs::path(o.out) / kReportName, report.str());
    if (!o.report.empty()) writeText(o.report, report.str());
    keepInCache(o, key);
    return 0;
}
