// The dictionary compiler: refusals with file and line, CP932 text, and the
// round trip of a compiled source.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dict_fixture.h"
#include "extract.h"

namespace {

using dtest::Bytes;

std::string refusal(const std::string &tsv)
{
    try {
        dictc::check_keywords(dictc::parse_tsv(tsv, "rules.tsv"));
    } catch (const dictc::SourceError &e) {
        return e.what();
    }
    return "";
}

const std::string REP1 = "SCH_KEY_REP_0001\t0%0%0%A%B%0%0%0\n";

TEST(Compiler, KeywordSourcesAreChecked)
{
    struct Case {
        const char *name;
        std::string tsv;
        std::string error;  // expected start of the message; empty: accepted
    };
    const Case cases[] = {
        {"sound", REP1 + "TEL\t0100\n部長\t0080%\nSCH_KEY_DEL_001\t2100%TEL%0\n", ""},
        {"category_without_four_digits", REP1 + "# c\nTEL\t100\n", "rules.tsv:3: a keyword's notation"},
        {"category_with_bad_digit", REP1 + "TEL\t01G0\n", "rules.tsv:2: a keyword's notation"},
        {"gap_in_numbering", REP1 + "SCH_KEY_DEL_001\t0%a%0\nSCH_KEY_DEL_003\t0%b%0\n",
         "rules.tsv:3: numbering of DEL has a gap"},
        {"replacement_field_too_wide", "SCH_KEY_REP_0001\t0%0%0%ABCDEFGHIJKLMNOPQRST%B%0%0%0\n",
         "rules.tsv:1: source is wider than 19"},
        {"deleted_string_too_wide", REP1 + "SCH_KEY_DEL_001\t0%株式会社株式会社株式会社株式会社株式会社%0\n",
         "rules.tsv:2: deleted string is wider"},
        {"keyword_too_wide", REP1 + "あいうえおかきくけこさしすせそたちつてと\t0080\n", "rules.tsv:2: keyword wider"},
        {"rule_with_seven_fields", "SCH_KEY_REP_0001\t0%0%0%A%B%0%0\n", "rules.tsv:1: a replacement rule has 8"},
        {"placement_out_of_range", "SCH_KEY_REP_0001\t2%0%0%A%B%0%0%0\n", "rules.tsv:1: placement"},
        {"number_width", REP1 + "SCH_KEY_DEL_01\t0%a%0\n", "rules.tsv:2: the number of DEL has 3 digits"},
        {"unknown_table", REP1 + "SCH_KEY_FOO_001\tx%\n", "rules.tsv:2: unknown keyword table"},
        {"unknown_lookup_word", REP1 + "SCH_OTHER\tx\n", "rules.tsv:2: unknown lookup word"},
        {"duplicate_keyword", REP1 + "TEL\t0100\nTEL\t2000\n", "rules.tsv:3: \"TEL\" already defined"},
        {"no_first_replacement_rule", "SCH_KEY_REP_0002\t0%0%0%A%B%0%0%0\n", "rules.tsv:1: numbering of REP"},
        {"no_replacement_rule", "TEL\t0100\n", "rules.tsv:0: SCH_KEY_REP_0001 is missing"},
        {"address_pair", REP1 + "SCH_KEY_ADDR_001\tl%11\n", "rules.tsv:2: an address pair"},
        {"onechar_single_byte", REP1 + "SCH_ONECHARa\ta\n", "rules.tsv:2: SCH_ONECHAR takes"},
    };
    for (const Case &c : cases) {
        const std::string got = refusal(c.tsv);
        if (c.error.empty()) {
            EXPECT_EQ(got, "") << c.name;
        } else {
            EXPECT_EQ(got.rfind(c.error, 0), 0u) << c.name << ": " << got;
        }
    }
}

TEST(Compiler, TextIsWrittenAsCp932)
{
    EXPECT_EQ(dtest::sj("a\\b~c"), (Bytes{'a', 0x5C, 'b', 0x7E, 'c'}));
    EXPECT_EQ(dtest::sj("㈱"), (Bytes{0x87, 0x8A}));
    EXPECT_EQ(dtest::sj("㈲Ⅰ"), (Bytes{0x87, 0x8B, 0x87, 0x54}));
    EXPECT_EQ(dtest::sj("ア"), (Bytes{0x83, 0x41}));
    // trail bytes 0xF1-0xFC (ん is 0x82 0xF1) are ordinary
    EXPECT_EQ(dictc::to_entries(dictc::parse_tsv("みかん\tミカン\n", "w.tsv")).size(), 1u);
    EXPECT_TRUE(dictc::decodable(dtest::sj("あかのれん")));
    EXPECT_FALSE(dictc::decodable(Bytes{0xFB, 0xFC}));
    struct Bad {
        const char *tsv;
        const char *error;
    };
    const Bad bad[] = {
        {"ok\tok\ncafé\t0080\n", "w.tsv:2: text that CP932 cannot hold"},
        {"髙島\tタカシマ\n", "w.tsv:1: an extension character"},
    };
    for (const Bad &b : bad) {
        try {
            dictc::to_entries(dictc::parse_tsv(b.tsv, "w.tsv"));
            ADD_FAILURE() << b.tsv;
        } catch (const dictc::SourceError &e) {
            EXPECT_EQ(std::string(e.what()).rfind(b.error, 0), 0u) << e.what();
        }
    }
}

TEST(Compiler, CompiledEntriesRoundTripWithoutFalseHits)
{
    // random kana readings with one to three notations each
    std::mt19937 rng(7);
    const char *kana[] = {"あ", "い", "う", "か", "き", "さ", "た", "な", "の", "ま", "や", "ん", "ア", "カ", "ー"};
    const char *kanji[] = {"山", "田", "川", "中", "本", "木", "村", "井"};
    std::vector<std::string> readings;
    std::set<std::string> seen;
    std::string tsv;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    while (groups.size() < 1500) {
        std::string r;
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) {
            r += kana[rng() % 15];
        }
        if (!seen.insert(r).second) {
            continue;
        }
        std::vector<std::string> notes;
        const int m = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < m; ++i) {
            std::string note = kanji[rng() % 8] + std::string(kanji[rng() % 8]) + std::to_string(i);
            notes.push_back(note);
            tsv += r + "\t" + note + "\n";
        }
        groups.emplace_back(r, notes);
    }
    dictc::WriterOptions opt;
    opt.notation_index = true;
    const Bytes img = dtest::compile(tsv, opt);
    ASSERT_EQ(mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())), 0);
    for (const auto &[r, notes] : groups) {
        std::vector<std::string> want;
        for (const auto &n : notes) {
            want.push_back(dtest::str(dtest::sj(n)));
        }
        const auto s = dtest::run(img, 0, 0, dtest::str(dtest::sj(r)));
        ASSERT_EQ(s.notes, want) << r;
        // near misses: one character more, or one fewer
        for (const std::string &probe : {r + "ー", r + "ん", r.substr(0, r.size() - 3)}) {
            if (probe.empty() || seen.count(probe) != 0) {
                continue;
            }
            EXPECT_TRUE(dtest::run(img, 0, 0, dtest::str(dtest::sj(probe))).notes.empty()) << probe;
        }
        // by notation the reading comes back
        const auto byn = dtest::run(img, 3, 0, want[0]);
        EXPECT_NE(std::find(byn.readings.begin(), byn.readings.end(), dtest::str(dtest::sj(r))), byn.readings.end());
    }
    // a prefix run holds exactly the readings that start with the prefix
    const std::string prefix = "あい";
    size_t expected = 0;
    for (const auto &[r, notes] : groups) {
        if (r.rfind(prefix, 0) == 0) {
            expected += notes.size();
        }
    }
    EXPECT_EQ(dtest::run(img, 1, 1, dtest::str(dtest::sj(prefix))).notes.size(), expected);
    EXPECT_EQ(dtest::run(img, 1, 0, dtest::str(dtest::sj(prefix))).notes.size(), expected);
}

}  // namespace

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The command line names the file and line of a refused source and writes nothing.
TEST(Compiler, CommandLineRefusesABadSource)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dictc_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path src = dir / "bad.tsv";
    std::ofstream(src) << "SCH_KEY_REP_0001\t0%0%0%A%B%0%0%0\nTEL\t100\n";
    const fs::path out = dir / "out.a";
    const std::string cmd = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-dictc build --keywords --out " +
                            out.string() + " " + src.string() + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) {
        text += buf;
    }
    const int status = pclose(p);
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find(src.string() + ":2: a keyword's notation begins with 4 hexadecimal digits"), std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(out));
    fs::remove_all(dir);
}

}  // namespace

namespace {

// Towns come under their municipality without the prefecture, behind the town mark; a row's notes,
// Kyoto's street directions and block numbers are no town's name.
TEST(Compiler, TownsComeUnderTheirMunicipality)
{
    const std::string zip = ";; okuri-nasi entries.\n"
                            "1500000 /東京都渋谷区/\n"
                            "1500041 /東京都渋谷区神南/\n"
                            "1500042 /東京都渋谷区宇田川町/\n"
                            "6048000 /京都府京都市中京区/\n"
                            "6048002 /京都府京都市中京区木屋町通三条下る石屋町/\n"
                            "6048003 /京都府京都市中京区橋下町/\n"
                            "0600000 /北海道札幌市中央区/\n"
                            "0600001 /北海道札幌市中央区北一条西/\n"
                            "0600042 /北海道札幌市中央区大通西（１～１９丁目）/\n"
                            "0600050 /北海道札幌市中央区南九条西１２丁目/\n"
                            "9990000 /山形県東置賜郡高畠町/\n"
                            "9992101 /山形県東置賜郡高畠町糠野目/\n";
    const auto words = dictc::extract_places(zip, {});
    const std::set<std::string> got(words.begin(), words.end());
    for (const char *town : {"\x01渋谷区神南", "\x01渋谷区宇田川町", "\x01京都市中京区橋下町", "\x01札幌市中央区北一条西",
                             "\x01東置賜郡高畠町糠野目"})
        EXPECT_EQ(got.count(town), 1u) << town + 1;
    for (const char *name : {"東京都渋谷区", "渋谷区", "京都市中京区", "中京区", "高畠町"})
        EXPECT_EQ(got.count(name), 1u) << name;
    size_t towns = 0;
    for (const std::string &w : words) {
        if (w[0] != '\x01') continue;
        ++towns;
        EXPECT_EQ(w.find("下る"), std::string::npos) << w.substr(1);
        EXPECT_EQ(w.find("（"), std::string::npos) << w.substr(1);
        EXPECT_EQ(w.find("丁目"), std::string::npos) << w.substr(1);
        EXPECT_EQ(w.find("東京都"), std::string::npos) << w.substr(1);
    }
    EXPECT_EQ(towns, 5u);
    // a town's name that is excluded as a word stays out
    const auto less = dictc::extract_places(zip, {"\x01渋谷区神南"});
    EXPECT_EQ(std::count(less.begin(), less.end(), std::string("\x01渋谷区神南")), 0);
}

}  // namespace
