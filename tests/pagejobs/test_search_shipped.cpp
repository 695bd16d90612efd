// Word search through the public calls on the compiled company dictionary.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../engine_frame/engine_fixture.h"
#include "recognition/pvs_dic.h"

namespace {

std::vector<uint8_t> load(const char *name)
{
    std::ifstream in(std::string(VANTREL_RESOURCE_DIR) + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string cp932(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    char *o = out.data();
    size_t il = utf8.size(), ol = out.size();
    iconv(cd, &in, &il, &o, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

// 2-byte characters, high byte first, closed by 0x0000; single bytes as 0x00nn.
std::vector<uint8_t> engine_word(const std::string &sjis)
{
    std::vector<uint8_t> w;
    for (size_t k = 0; k < sjis.size(); ++k) {
        const uint8_t b = static_cast<uint8_t>(sjis[k]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        w.push_back(lead ? b : 0);
        w.push_back(lead ? static_cast<uint8_t>(sjis[++k]) : b);
    }
    w.push_back(0);
    w.push_back(0);
    return w;
}

struct Lookup {
    EngineMemory e{960, 1280, 4};
    std::vector<uint8_t> dic = load("/pvsdicbigje.dic"), jj = load("/jj.a4"), d4 = load("/jj.d4");
    bool ready() const { return !dic.empty() && !jj.empty() && !d4.empty(); }
};

TEST(SearchShipped, CompanyReadingThroughTheSearchHandle)
{
    Lookup l;
    if (!l.ready()) GTEST_SKIP() << "dictionaries not built";
    ASSERT_EQ(pvs_dic_validate(l.dic.data(), l.dic.size()), 0);
    ASSERT_EQ(mo_nj_validate_index(l.jj.data(), static_cast<uint32_t>(l.jj.size()), l.d4.data(),
                                   static_cast<uint32_t>(l.d4.size())),
              0);
    ASSERT_EQ(mo_set_language(l.e.h, 2, l.dic.data(), l.jj.data(), l.d4.data()), MO_OK);
    struct Case {
        const char *company, *reading;  // "" none
    };
    const Case cases[] = {
        {"トヨタ自動車", "トヨタジドウシャ"},
        {"三菱商事", "ミツビシショウジ"},
        {"存在しない商会", ""},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> word = engine_word(cp932(c.company));
        ASSERT_EQ(mo_srch(l.e.h, 1, 0, word.data()), MO_OK) << c.company;
        MO_INT32 n = -1;
        ASSERT_EQ(mo_srch_get_num(l.e.h, &n), MO_OK);
        const std::vector<uint8_t> want = engine_word(cp932(c.reading));
        EXPECT_EQ(n, static_cast<MO_INT32>(want.size() / 2 - 1)) << c.company;
        std::vector<uint8_t> buf(2 * n + 2, 0xEE);
        ASSERT_EQ(mo_srch_get_result(l.e.h, buf.data(), static_cast<MO_INT32>(buf.size())), MO_OK);
        EXPECT_EQ(buf, want) << c.company;
    }
    // A buffer of two bytes receives only the terminator.
    std::vector<uint8_t> word = engine_word(cp932("トヨタ自動車"));
    ASSERT_EQ(mo_srch(l.e.h, 1, 0, word.data()), MO_OK);
    uint8_t two[3] = {0xEE, 0xEE, 0xEE};
    ASSERT_EQ(mo_srch_get_result(l.e.h, two, 2), MO_OK);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 0);
    EXPECT_EQ(two[2], 0xEE);
}

}  // namespace
