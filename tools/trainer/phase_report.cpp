// Report: the cache key and the cache of finished output, the report's summary and time lines,
// and writing files.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "trainer.h"
#include "trainer_source_hash.h"

namespace fs = std::filesystem;

namespace vantrel::train {
namespace {

// FNV-1a 64.
struct Hash {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    }
    void add(const std::string& s) { add(s.data(), s.size() + 1); }
    bool addFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::vector<char> buf(1 << 20);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            add(buf.data(), static_cast<size_t>(in.gcount()));
        }
        return true;
    }
    std::string hex() const
    {
        char s[17];
        std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
        return s;
    }
};

}  // namespace

bool provenanceAndKey(const Options& o, const FontLists& fonts, std::string* provenance, std::string* keyHex)
{
    std::ostringstream settingsText;
    settingsText << settingsReport(o) << "; fonts:";
    Hash key;
    key.add(std::string(VANTREL_TRAINER_SOURCE_HASH));
    for (const auto* list : fonts.all()) {
        for (const auto& f : *list) {
            settingsText << ' ' << f.id;
            if (!key.addFile(render::fontPath(f, o.fontRoot))) {
                std::fprintf(stderr, "vantrel-train: cannot read %s\n", render::fontPath(f, o.fontRoot).c_str());
                return false;
            }
        }
    }
    key.add(settingsText.str());
    *provenance = settingsText.str();
    *keyHex = key.hex();
    return true;
}

bool takeFromCache(const Options& o, const std::string& key)
{
    if (o.cache.empty()) return false;
    const fs::path dir = fs::path(o.cache) / ("dic-" + key);
    bool complete = fs::exists(dir / kReportName);
    for (DicId id : kDics)
        complete = complete && fs::exists(dir / dicFileName(id));
    if (!complete) return false;
    for (DicId id : kDics)
        fs::copy_file(dir / dicFileName(id), fs::path(o.out) / dicFileName(id), fs::copy_options::overwrite_existing);
    fs::copy_file(dir / kReportName, fs::path(o.out) / kReportName, fs::copy_options::overwrite_existing);
    if (!o.report.empty() && fs::path(o.report) != fs::path(o.out) / kReportName)
        fs::copy_file(dir / kReportName, o.report, fs::copy_options::overwrite_existing);
    std::printf("vantrel-train: dictionaries %s taken from the cache\n", key.c_str());
    return true;
}

void keepInCache(const Options& o, const std::string& key)
{
    if (o.cache.empty()) return;
    const fs::path dir = fs::path(o.cache) / ("dic-" + key);
    const fs::path tmp = fs::path(o.cache) / ("tmp-" + key);
    std::error_code ec;
    fs::create_directories(tmp, ec);
    for (DicId id : kDics)
        fs::copy_file(fs::path(o.out) / dicFileName(id), tmp / dicFileName(id), fs::copy_options::overwrite_existing,
                      ec);
    fs::copy_file(fs::path(o.out) / kReportName, tmp / kReportName, fs::copy_options::overwrite_existing, ec);
    fs::remove_all(dir, ec);
    fs::rename(tmp, dir, ec);
}

std::string sampleSummary(const Plan& plan, const Samples& s, const Models& m)
{
    std::ostringstream report;
    report << "classes " << plan.defs.size() << " (without a model: " << m.missing << "), lines " << plan.jobs.size()
           << ", training samples " << s.train.size() << " (vertical forms " << s.verticalTrain.size()
           << "), calibration " << s.calib.size() << ", held-out " << s.eval.size()
           << ", characters lost in rendering or binarisation " << s.lost << "\n";
    return report.str();
}

std::string timingLine(const Timing& t, int threads)
{
    char timing[256];
    std::snprintf(timing, sizeof timing,
                  "time: plan %.1f s, samples %.1f s, models %.1f s, second phase %.1f s, assembly and measurement "
                  "%.1f s, %d threads; processor time %.0f s\n",
                  std::chrono::duration<double>(t.plan - t.start).count(),
                  std::chrono::duration<double>(t.samples - t.plan).count(),
                  std::chrono::duration<double>(t.draft - t.samples).count(),
                  std::chrono::duration<double>(t.second - t.draft).count(),
                  std::chrono::duration<double>(t.end - t.second).count(), threads,
                  static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    return timing;
}

bool writeFile(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeText(const fs::path& p, const std::string& s)
{
    return writeFile(p, std::vector<uint8_t>(s.begin(), s.end()));
}

}  // namespace vantrel::train
