// The category decision over random cards: full lists, long strings, odd boxes and candidates. Every
// call ends, and the post list keeps its bounds.
#include <gtest/gtest.h>

#include <random>

#include "fields/pvs_category.h"
#include "post_fixture.h"

namespace {

using posttest::Box;
using posttest::PostEngine;

const MO_UINT16 kAlphabet[] = {'0',    '1',    '3',    '7',    '-',    '(',    ')',    '+',    '@',    '.',
                               ' ',    ':',    '/',    'l',    'd',    'O',    'a',    'T',    'E',    'L',
                               'F',    'A',    'X',    0x81A7, 0x815A, 0x88EA, 0x8E73, 0x8BE6, 0x9594, 0x89DB,
                               0x878A, 0x938C, 0x8B9E, 0x9373, 0x8A94, 0x8EAE, 0x89EF, 0x8ED0, 0x82A0};

void random_card(PostEngine &e, std::mt19937 &rng, int strings)
{
    std::uniform_int_distribution<int> len(0, 100), pick(0, sizeof kAlphabet / sizeof kAlphabet[0] - 1), cands(1, 10),
        score(0, 300), coord(-20, 1700), size(1, 400), cut(0, 4);
    for (int i = 0; i < strings; ++i) {
        e.add_string({}, Box{coord(rng), coord(rng), size(rng), size(rng) / 4 + 1});
        PVS_STRING *s = &e.raw()[i];
        s->char_num = len(rng);
        int x = 0;
        for (int k = 0; k < s->char_num; ++k) {
            std::vector<postcard::Candidate> cs;
            for (int c = cands(rng); c > 0; --c)
                cs.push_back({kAlphabet[pick(rng)], static_cast<std::uint16_t>(score(rng))});
            const int w = size(rng) / 10;
            postcard::set_char(&s->ch[k], cs, k, x, w, 36);
            s->ch[k].cut_id = cut(rng);
            x += w + coord(rng) / 200;
        }
        s->length = x > 0 ? x : 1;
    }
}

TEST(CategoryStress, RandomCardsKeepTheirBounds)
{
    std::mt19937 rng(20261212);
    for (int round = 0; round < 60; ++round) {
        const int preset = round % 3 == 0 ? 1 : (round % 3 == 1 ? 8 : 9);
        PostEngine e(preset);
        const int strings = round % 5 == 0 ? PVS_LIST_STRINGS : 1 + round % 12;
        e.pvs()->line.vertical = round % 4 == 3 ? 1 : 0;
        random_card(e, rng, strings);
        const MO_INT32 rc = mo_post(e.h, 1, 1, 1023, strings, 0);
        EXPECT_TRUE(rc == MO_OK || rc == MO_NG || rc == MO_ERROR_INVALID_PARAMETER) << round << " " << rc;
        MO_INT32 n = 0;
        pvs_post_get_str_num(e.pvs(), &n);
        EXPECT_LE(n, PVS_LIST_STRINGS);
        for (int u = 0; u < n; ++u) {
            EXPECT_GE(e.post()[u].char_num, 0) << round;
            EXPECT_LE(e.post()[u].char_num, PVS_CHARS) << round;
        }
    }
}

}  // namespace
