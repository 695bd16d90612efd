// The shipped word dictionaries: every source entry found in order, readings of
// names and companies, keyword tables, licence texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "dict_fixture.h"
#include "dictionary/pvs_srch.h"

namespace {

namespace fs = std::filesystem;
using dtest::Bytes;
using dtest::bytes_of;
using dtest::chars;

const fs::path RES = VANTREL_RESOURCE_DIR;
const fs::path GEN = fs::path(VANTREL_RESOURCE_DIR) / ".." / "dictgen";
const fs::path SRC = fs::path(VANTREL_SOURCE_DIR) / "resources" / "dict";

Bytes load(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    EXPECT_TRUE(f.good()) << p;
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Loads an image and checks it as a loader would.
Bytes dictionary(const char *name)
{
    Bytes img = load(RES / name);
    EXPECT_EQ(mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())), 0) << name;
    return img;
}

// Every reading of the sources gives its notations in source order.
void round_trip(const Bytes &img, const std::vector<fs::path> &sources)
{
    std::vector<std::pair<Bytes, std::vector<Bytes>>> groups;
    std::map<Bytes, size_t> at;
    for (const auto &src : sources) {
        const auto entries = dictc::to_entries(dictc::read_tsv(src.string()));
        for (const auto &e : entries) {
            auto it = at.find(e.reading);
            if (it == at.end()) {
                it = at.emplace(e.reading, groups.size()).first;
                groups.push_back({e.reading, {}});
            }
            groups[it->second].second.push_back(e.notation);
        }
    }
    ASSERT_FALSE(groups.empty());
    size_t checked = 0;
    for (const auto &[reading, notes] : groups) {
        const auto s = dtest::run(img, 0, 0, dtest::str(reading));
        std::vector<std::string> want;
        for (const auto &n : notes) {
            want.push_back(dtest::str(n));
        }
        ASSERT_EQ(s.notes, want) << dtest::str(reading);
        // near miss: one more character finds nothing unless it is a word too
        Bytes probe = reading;
        probe.insert(probe.end(), {0x81, 0x5B});
        if (at.count(probe) == 0) {
            EXPECT_TRUE(dtest::run(img, 0, 0, dtest::str(probe)).notes.empty()) << dtest::str(probe);
        }
        ++checked;
    }
    EXPECT_EQ(checked, groups.size());
}

TEST(ShippedDictionaries, NamesRoundTrip)
{
    round_trip(dictionary("sei.a"), {GEN / "family.tsv"});
    round_trip(dictionary("mei.a"), {GEN / "given.tsv"});
}

TEST(ShippedDictionaries, KeywordDictionariesRoundTrip)
{
    round_trip(dictionary("nc.a"), {SRC / "nc_rules.tsv", SRC / "nc_keywords.tsv", GEN / "places.tsv"});
    round_trip(dictionary("nc_l.a"), {SRC / "nc_l_rules.tsv", SRC / "nc_l_keywords.tsv"});
}

std::string first_reading(const Bytes &img, const std::string &name)
{
    const auto s = dtest::run(img, 0, 0, dtest::str(dtest::sj(name)), 1);
    return s.notes.empty() ? "" : s.notes[0];
}

TEST(ShippedDictionaries, CommonNamesHaveTheirReadings)
{
    const Bytes sei = dictionary("sei.a");
    const Bytes mei = dictionary("mei.a");
    const std::pair<const char *, const char *> family[] = {
        {"佐藤", "サトウ"},   {"鈴木", "スズキ"},   {"高橋", "タカハシ"}, {"田中", "タナカ"},
        {"渡辺", "ワタナベ"}, {"じんの", "ジンノ"}, {"山本", "ヤマモト"}, {"上田", "ウエダ"}};
    for (const auto &[name, kana] : family) {
        EXPECT_EQ(first_reading(sei, name), dtest::str(dtest::sj(kana))) << name;
    }
    const std::pair<const char *, const char *> given[] = {
        {"太郎", "タロウ"}, {"花子", "ハナコ"}, {"健一", "ケンイチ"}};
    for (const auto &[name, kana] : given) {
        EXPECT_EQ(first_reading(mei, name), dtest::str(dtest::sj(kana))) << name;
    }
    EXPECT_EQ(first_reading(sei, "佐藤太郎"), "");
}

TEST(ShippedDictionaries, CompanyReadingsAreExactOnly)
{
    const Bytes jj = dictionary("jj.a4");
    const Bytes d4 = load(RES / "jj.d4");
    ASSERT_EQ(
        mo_nj_validate_index(jj.data(), static_cast<uint32_t>(jj.size()), d4.data(), static_cast<uint32_t>(d4.size())),
        0);
    auto h = std::make_unique<PVS_SRCH_HANDLE>();
    ASSERT_EQ(pvs_srch_set_dictionary(h.get(), jj.data(), d4.data(), 1), 0);
    struct Case {
        const char *company;
        const char *reading;  // empty: none
    };
    const Case cases[] = {
        {"トヨタ自動車", "トヨタジドウシャ"},
        {"三菱商事", "ミツビシショウジ"},
        {"野村総合研究所", "ノムラソウゴウケンキュウショ"},
        {"NTT", "エヌティーティー"},   // full-width name also under its ASCII form
        {"トヨタ自動車販売店舗", ""},  // shares only its first characters with a known one
        {"三菱商", ""},
        {"存在しない商会", ""},
    };
    for (const Case &c : cases) {
        const auto w = chars(dtest::sj(c.company));
        ASSERT_EQ(pvs_srch_op(h.get(), w.data(), static_cast<int32_t>(w.size() - 1)), 0) << c.company;
        EXPECT_EQ(dtest::str(bytes_of(h->result, h->result_len)), dtest::str(dtest::sj(c.reading))) << c.company;
    }
}

TEST(ShippedDictionaries, EveryCompanyGetsItsFirstReading)
{
    const Bytes jj = dictionary("jj.a4");
    const Bytes d4 = load(RES / "jj.d4");
    auto h = std::make_unique<PVS_SRCH_HANDLE>();
    ASSERT_EQ(pvs_srch_set_dictionary(h.get(), jj.data(), d4.data(), 1), 0);
    std::set<Bytes> done;
    size_t checked = 0;
    for (const auto &e : dictc::to_entries(dictc::read_tsv((GEN / "org.tsv").string()))) {
        if (!done.insert(e.reading).second) {
            continue;  // later readings of the same name are never offered first
        }
        const auto w = chars(e.reading);
        ASSERT_EQ(pvs_srch_awnn(h.get(), w.data(), PVS_SRCH_EXACT), 0) << dtest::str(e.reading);
        ASSERT_EQ(bytes_of(h->result, h->result_len), e.notation) << dtest::str(e.reading);
        ++checked;
    }
    EXPECT_GT(checked, 15000u);
}

TEST(ShippedDictionaries, KeywordLookupWordsHaveNotationsOfTheirForm)
{
    for (const char *name : {"nc.a", "nc_l.a"}) {
        const Bytes img = dictionary(name);
        auto h = std::make_unique<PVS_SRCH_HANDLE>();
        ASSERT_EQ(pvs_srch_set_dictionary(h.get(), img.data(), nullptr, 1), 0);
        auto lookup = [&](const std::string &word) {
            const auto w = chars(dtest::sj(word));
            EXPECT_EQ(pvs_srch_awnn(h.get(), w.data(), PVS_SRCH_EXACT), 0);
            return dtest::str(bytes_of(h->notation, h->notation_len));
        };
        auto fields = [](const std::string &s) {
            size_t n = 1;
            for (char c : s) {
                n += c == '%';
            }
            return n;
        };
        // each list read from 1 upward until the first missing number
        const std::pair<const char *, int> lists[] = {
            {"REP_", 4}, {"DEL_", 3}, {"COMP_", 3}, {"ADDR_", 3}, {"URL_", 3}};
        for (const auto &[list, digits] : lists) {
            int count = 0;
            for (int i = 1; i <= 3000; ++i) {
                char num[8];
                std::snprintf(num, sizeof num, "%0*d", digits, i);
                const std::string note = lookup(std::string("SCH_KEY_") + list + num);
                if (h->result_len == 0) {
                    break;
                }
                ++count;
                const std::string l = list;
                if (l == "REP_") {
                    EXPECT_EQ(fields(note), 8u) << name << " " << num;
                } else if (l == "DEL_") {
                    EXPECT_EQ(fields(note), 3u) << name << " " << num;
                } else if (l == "ADDR_") {
                    EXPECT_EQ(fields(note), 2u) << name << " " << num;
                } else {
                    EXPECT_GE(note.find('%'), 1u) << name << " " << num;
                }
            }
            EXPECT_GT(count, 0) << name << " " << list;
        }
        EXPECT_GT(lookup("SCH_KEY_REP_0001").size(), 0u);
        // category keywords begin with their category in 4 hexadecimal digits
        for (const char *kw : {"TEL", "FAX", "CTO", "URL"}) {
            const std::string note = lookup(kw);
            ASSERT_GE(note.size(), 4u) << name << " " << kw;
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(note[i]))) << name << " " << kw;
            }
        }
    }
    const Bytes nc = dictionary("nc.a");
    auto h = std::make_unique<PVS_SRCH_HANDLE>();
    pvs_srch_set_dictionary(h.get(), nc.data(), nullptr, 1);
    const std::pair<const char *, const char *> japanese[] = {{"株式会社", "4000"},
                                                              {"部長", "0080"},
                                                              {"営業部", "0040"},
                                                              {"代理", "0080"},
                                                              {"市場", "0040"},
                                                              {"ビル", "0801"},
                                                              {"週刊", "4001"},
                                                              {"東京都", "0801"},
                                                              {"神奈川県横浜市", "0801"},
                                                              {"横浜市中区", "0801"},
                                                              {"SCH_ONECHAR亜", "SCH_ONECHAR亜"},
                                                              {"SCH_ONECHARア", "SCH_ONECHARア"}};
    for (const auto &[word, note] : japanese) {
        const auto w = chars(dtest::sj(word));
        ASSERT_EQ(pvs_srch_awnn(h.get(), w.data(), PVS_SRCH_EXACT), 0);
        EXPECT_EQ(dtest::str(bytes_of(h->notation, h->notation_len)), dtest::str(dtest::sj(note))) << word;
    }
    const Bytes ncl = dictionary("nc_l.a");
    pvs_srch_set_dictionary(h.get(), ncl.data(), nullptr, 1);
    const auto city = chars(dtest::sj("SCH_KEY_CITY_001"));
    ASSERT_EQ(pvs_srch_awnn(h.get(), city.data(), PVS_SRCH_EXACT), 0);
    EXPECT_GT(h->result_len, 0);
}

// The walk under a prefix visits each word that begins with it once, and stops when asked or at its
// bound.
TEST(ShippedDictionaries, PrefixWalkVisitsEveryWordUnderItsPrefix)
{
    const Bytes nc = dictionary("nc.a");
    auto h = std::make_unique<PVS_SRCH_HANDLE>();
    pvs_srch_set_dictionary(h.get(), nc.data(), nullptr, 1);
    struct Walked {
        std::multiset<std::string> readings;
        size_t stop_after = 0;  // 0: never
    };
    auto visit = [](void *context, const PVS_SRCH_HANDLE *hh) {
        auto *w = static_cast<Walked *>(context);
        w->readings.insert(dtest::str(bytes_of(hh->reading, hh->reading_len)));
        return w->stop_after != 0 && w->readings.size() >= w->stop_after;
    };
    for (const char *prefix : {"石川県", "兵庫県神戸市", "一般"}) {
        SCOPED_TRACE(prefix);
        const std::string key = dtest::str(dtest::sj(prefix));
        std::multiset<std::string> want;
        for (const fs::path &src : {GEN / "places.tsv", SRC / "nc_keywords.tsv"}) {
            for (const auto &l : dictc::read_tsv(src.string())) {
                const std::string r = dtest::str(dtest::sj(l.reading));
                if (r.compare(0, key.size(), key) == 0) want.insert(r);
            }
        }
        ASSERT_GE(want.size(), 2u);
        const auto w = chars(dtest::sj(prefix));
        Walked all;
        ASSERT_EQ(pvs_srch_each_prefixed(h.get(), w.data(), 10000, visit, &all), 0);
        EXPECT_EQ(all.readings, want);
        Walked first;
        first.stop_after = 1;
        ASSERT_EQ(pvs_srch_each_prefixed(h.get(), w.data(), 10000, visit, &first), 0);
        EXPECT_EQ(first.readings.size(), 1u);
        Walked bounded;
        ASSERT_EQ(pvs_srch_each_prefixed(h.get(), w.data(), 1, visit, &bounded), 0);
        EXPECT_EQ(bounded.readings.size(), 1u);
    }
    const auto none = chars(dtest::sj("石川県X"));
    Walked nothing;
    ASSERT_EQ(pvs_srch_each_prefixed(h.get(), none.data(), 10000, visit, &nothing), 0);
    EXPECT_TRUE(nothing.readings.empty());
}

TEST(ShippedDictionaries, PlaceNamesNeverEqualNames)
{
    std::set<std::string> names;
    for (const char *f : {"family.tsv", "given.tsv"}) {
        for (const auto &l : dictc::read_tsv((GEN / f).string())) {
            names.insert(l.reading);
        }
    }
    const auto places = dictc::read_tsv((GEN / "places.tsv").string());
    EXPECT_GT(places.size(), 2000u);
    for (const auto &p : places) {
        EXPECT_EQ(names.count(p.reading), 0u) << p.reading;
        EXPECT_EQ(p.notation, "0801");
    }
}

TEST(ShippedDictionaries, LicenceTextsLieBesideTheDictionaries)
{
    for (const char *f : {"LICENSE.naist-jdic", "LICENSE.skkdic-extra"}) {
        const Bytes text = load(RES / f);
        EXPECT_GT(text.size(), 100u) << f;
    }
    const std::string naist = dtest::str(load(RES / "LICENSE.naist-jdic"));
    EXPECT_NE(naist.find("Redistribution"), std::string::npos);
}

}  // namespace
