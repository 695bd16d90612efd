// Lookups in the shipped word dictionaries: a name reading through the public
// calls, and a company reading through the search handle with its index table.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/pvs_srch.h"
#include "source.h"

namespace {

std::vector<uint8_t> load(const char *name)
{
    std::ifstream f(std::string(VANTREL_RESOURCE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void BM_FamilyNameReading(benchmark::State &state)
{
    const auto img = load("sei.a");
    if (img.empty() || mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())) != 0) {
        state.SkipWithError("sei.a missing");
        return;
    }
    auto key = dictc::to_cp932("渡辺");
    key.push_back(0);
    MO_NJ_WORK work{};
    MO_NJ_DIC_ENTRY entry;
    mo_nj_set_entry(&entry, img.data(), 0, 63);
    for (auto _ : state) {
        MO_NJ_CONDITION cond;
        mo_nj_set_condition(&cond, 0, 0, &entry, key.data(), nullptr);
        MO_NJ_WORD word;
        uint8_t buf[101];
        mo_nj_search_word(&work, &cond);
        mo_nj_get_word(&work, &cond, &word);
        benchmark::DoNotOptimize(mo_nj_get_candidate(&work, &word, buf, sizeof buf));
    }
}
BENCHMARK(BM_FamilyNameReading);

void BM_CompanyReading(benchmark::State &state)
{
    const auto jj = load("jj.a4");
    const auto d4 = load("jj.d4");
    if (jj.empty() || d4.empty()) {
        state.SkipWithError("jj.a4 or jj.d4 missing");
        return;
    }
    auto h = std::make_unique<PVS_SRCH_HANDLE>();
    pvs_srch_set_dictionary(h.get(), jj.data(), d4.data(), 1);
    // an unknown name: the exact lookup and all four prefix steps run
    const auto sj = dictc::to_cp932("三菱商事販売");
    std::vector<uint16_t> w;
    for (size_t i = 0; i + 1 < sj.size(); i += 2) {
        w.push_back(static_cast<uint16_t>((sj[i] << 8) | sj[i + 1]));
    }
    w.push_back(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pvs_srch_op(h.get(), w.data(), static_cast<int32_t>(w.size() - 1)));
    }
}
BENCHMARK(BM_CompanyReading);

}  // namespace

BENCHMARK_MAIN();
