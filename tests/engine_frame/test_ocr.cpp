// Line cut, string set-up, the recognition step and the raw list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine_fixture.h"
#include "pvs_error.h"
#include "pvs_ocr.h"

namespace {

std::vector<MO_UINT8> noise_page(MO_INT32 w, MO_INT32 h, std::uint32_t seed)
{
    std::vector<MO_UINT8> page(static_cast<size_t>(w) * h);
    for (MO_UINT8 &v : page) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<MO_UINT8>(seed >> 24);
    }
    return page;
}

struct Cut {
    MO_INT32 w = 0, h = 0, scale = 0, mark = 7;
    MO_INT32 rc = 0;
    std::vector<MO_UINT8> line = std::vector<MO_UINT8>(2048 * 64, 0x11);
};

Cut cut(const std::vector<MO_UINT8> &page, MO_INT32 pw, MO_INT32 ph, MO_INT32 x, MO_INT32 y, MO_INT32 bw, MO_INT32 bh,
        MO_INT32 vertical, MO_INT32 colour = 1)
{
    Cut c;
    const MO_INT32 x2 = x + bw - 1, y3 = y + bh - 1;
    c.rc = pvs_ocr_cutimage(page.data(), pw, ph, colour, x, y, x2, y, x2, y3, x, y3, c.line.data(), &c.w, &c.h,
                            &c.scale, vertical, &c.mark);
    return c;
}

struct SizeCase {
    MO_INT32 bw, bh, vertical;
    MO_INT32 w, h, scale, mark;
};

TEST(LineCut, Sizes)
{
    const SizeCase cases[] = {
        {100, 20, 0, 150, 30, 682, 0},     {1900, 40, 0, 1900, 40, 1024, 0}, {1900, 100, 0, 1216, 64, 1600, 0},
        {1920, 20, 0, 2048, 21, 960, 0},   {100, 4, 0, 100, 4, 1024, -1},    {4, 20, 0, 4, 20, 1024, -1},
        {1, 100, 0, 0, 64, 1600, -1},      {64, 64, 0, 64, 64, 1024, 0},     {65, 65, 0, 64, 64, 1040, 0},
        {1900, 1900, 0, 64, 64, 30400, 0}, {20, 100, 1, 30, 150, 682, 0},    {100, 1900, 1, 64, 1216, 1600, 0},
        {4, 100, 1, 4, 100, 1024, -1},     {100, 1, 1, 64, 0, 1600, -1},     {100, 25, 0, 120, 30, 853, 0},
        {100, 26, 0, 100, 26, 1024, 0},    {100, 5, 0, 600, 30, 170, 0},     {20, 1900, 1, 21, 2048, 950, 0},
    };
    const std::vector<MO_UINT8> page = noise_page(1920, 1920, 1);
    for (const SizeCase &s : cases) {
        const Cut c = cut(page, 1920, 1920, 0, 0, s.bw, s.bh, s.vertical);
        ASSERT_EQ(c.rc, PVS_OK) << s.bw << "x" << s.bh;
        EXPECT_EQ(c.w, s.w) << s.bw << "x" << s.bh << " v" << s.vertical;
        EXPECT_EQ(c.h, s.h) << s.bw << "x" << s.bh << " v" << s.vertical;
        EXPECT_EQ(c.scale, s.scale) << s.bw << "x" << s.bh << " v" << s.vertical;
        EXPECT_EQ(c.mark, s.mark) << s.bw << "x" << s.bh << " v" << s.vertical;
    }
}

TEST(LineCut, CopiesAnUnscaledBoxAndInvertsColourTwo)
{
    const std::vector<MO_UINT8> page = noise_page(640, 480, 2);
    for (MO_INT32 colour : {1, 2}) {
        const Cut c = cut(page, 640, 480, 30, 40, 100, 40, 0, colour);
        ASSERT_EQ(c.mark, 0);
        for (MO_INT32 i = 0; i < 40; ++i)
            for (MO_INT32 j = 0; j < 100; ++j) {
                const MO_UINT8 src = page[(40 + i) * 640 + 30 + j];
                ASSERT_EQ(c.line[i * 100 + j], colour == 1 ? src : 255 - src) << i << "," << j;
            }
        EXPECT_EQ(c.line[100 * 40], 0x11) << "nothing written past the line";
    }
}

// Bilinear scaling with aligned corners, against a floating-point reference.
TEST(LineCut, ScalingKeepsCornersAndFollowsTheReference)
{
    const std::vector<MO_UINT8> page = noise_page(1920, 1920, 3);
    struct Box {
        MO_INT32 x, y, bw, bh, vertical;
    } boxes[] = {{7, 9, 1900, 100, 0}, {11, 13, 100, 1900, 1}, {0, 0, 1920, 1920, 0},
                 {5, 6, 300, 97, 0},   {5, 6, 200, 17, 0},     {3, 4, 16, 150, 1}};
    for (const Box &b : boxes) {
        const Cut c = cut(page, 1920, 1920, b.x, b.y, b.bw, b.bh, b.vertical);
        ASSERT_EQ(c.mark, 0);
        auto src = [&](MO_INT32 r, MO_INT32 col) { return page[(b.y + r) * 1920 + b.x + col]; };
        auto out = [&](MO_INT32 r, MO_INT32 col) { return c.line[r * c.w + col]; };
        EXPECT_EQ(out(0, 0), src(0, 0));
        EXPECT_EQ(out(0, c.w - 1), src(0, b.bw - 1));
        EXPECT_EQ(out(c.h - 1, 0), src(b.bh - 1, 0));
        EXPECT_EQ(out(c.h - 1, c.w - 1), src(b.bh - 1, b.bw - 1));
        int worst = 0;
        for (MO_INT32 i = 0; i < c.h; ++i)
            for (MO_INT32 j = 0; j < c.w; ++j) {
                const double sy = static_cast<double>(i) * (b.bh - 1) / (c.h - 1);
                const double sx = static_cast<double>(j) * (b.bw - 1) / (c.w - 1);
                const int y0 = static_cast<int>(sy), x0 = static_cast<int>(sx);
                const int y1 = std::min(y0 + 1, b.bh - 1), x1 = std::min(x0 + 1, b.bw - 1);
                const double fy = sy - y0, fx = sx - x0;
                const double ref = (1 - fx) * (1 - fy) * src(y0, x0) + fx * (1 - fy) * src(y0, x1) +
                                   (1 - fx) * fy * src(y1, x0) + fx * fy * src(y1, x1);
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(ref - out(i, j)))));
            }
        EXPECT_LE(worst, 1) << b.bw << "x" << b.bh;
    }
}

TEST(LineCut, RefusesBadBoxes)
{
    const std::vector<MO_UINT8> page = noise_page(640, 480, 4);
    std::vector<MO_UINT8> line(2048 * 64);
    MO_INT32 w, h, s, m;
    const MO_INT32 range = PVS_ERR_CORE_RANGE;
    struct Bad {
        MO_INT32 pw, ph, x1, y1, x2, y2, x3, y3, x4, y4, vertical;
    } bad[] = {
        {63, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0},      {640, 1921, 0, 0, 9, 0, 9, 9, 0, 9, 0},
        {640, 480, 1, 0, 9, 0, 9, 9, 0, 9, 0},     {640, 480, 0, 0, 9, 1, 9, 9, 0, 9, 0},
        {640, 480, 0, 0, 9, 0, 8, 9, 0, 9, 0},     {640, 480, 0, 0, 9, 0, 9, 9, 0, 8, 0},
        {640, 480, 9, 0, 0, 0, 0, 9, 9, 9, 0},     {640, 480, 0, 9, 9, 9, 9, 0, 0, 0, 0},
        {640, 480, 0, 0, 640, 0, 640, 9, 0, 9, 0}, {640, 480, 0, 0, 9, 0, 9, 480, 0, 480, 0},
        {640, 480, -1, 0, 9, 0, 9, 9, -1, 9, 0},   {640, 480, 0, 0, 9, 0, 9, 9, 0, 9, 2},
    };
    for (const Bad &b : bad)
        EXPECT_EQ(pvs_ocr_cutimage(page.data(), b.pw, b.ph, 1, b.x1, b.y1, b.x2, b.y2, b.x3, b.y3, b.x4, b.y4,
                                   line.data(), &w, &h, &s, b.vertical, &m),
                  range);
    EXPECT_EQ(pvs_ocr_cutimage(nullptr, 640, 480, 1, 0, 0, 9, 0, 9, 9, 0, 9, line.data(), &w, &h, &s, 0, &m),
              PVS_ERR_CORE_NULL);
    EXPECT_EQ(pvs_ocr_cutimage(page.data(), 640, 480, 1, 0, 0, 9, 0, 9, 9, 0, 9, line.data(), &w, &h, &s, 0, nullptr),
              PVS_ERR_CORE_NULL);
}

// A page with a handle ready for recognition.
struct Page : EngineMemory {
    std::vector<MO_UINT8> page = noise_page(640, 480, 5);
    Page()
    {
        static MO_UINT8 dic[16];
        mo_set_language(h, 9, dic, dic, nullptr);
        mo_ocr_all_init(h, 0);
    }
    MO_INT32 init(MO_INT32 index, MO_INT32 x = 10, MO_INT32 y = 20, MO_INT32 bw = 200, MO_INT32 bh = 30)
    {
        const MO_INT32 x2 = x + bw - 1, y3 = y + bh - 1;
        return mo_ocr_init(h, page.data(), 640, 480, x, y, x2, y, x2, y3, x, y3, index, 16, 1);
    }
    MO_INT32 busy()
    {
        MO_INT32 b = -1;
        mo_ocr_get_status(h, &b);
        return b;
    }
};

TEST(StringRecognition, SetUpOfOneString)
{
    Page e;
    ASSERT_EQ(e.init(0, 10, 20, 300, 120), MO_OK);
    EXPECT_EQ(e.busy(), 1);
    const MT_STRING &m = mo_hb_result(e.h)->str[0];
    EXPECT_EQ(m.x1, 10);
    EXPECT_EQ(m.x2, 309);
    EXPECT_EQ(m.y3, 139);
    const PVS_STRING &w = e.pvs()->line.work;
    EXPECT_EQ(w.lang_id, 9);
    EXPECT_EQ(w.lang_mask, 0xff0f);
    EXPECT_EQ(w.scale, 1920);
    EXPECT_EQ(w.length, 160);
    EXPECT_EQ(w.box_width, 300);
    EXPECT_EQ(w.box_height, 120);
    // The page box: truncated (303 x 99 cut 195 x 64 at scale 1584), but rounded for a small string
    // drawn larger (100 x 20 cut 150 x 30 at scale 682), which would otherwise lose a pixel.
    for (const auto &[bw, bh, want_w, want_h] : {std::array{303, 99, 301, 99}, std::array{100, 20, 100, 20}}) {
        Page q;
        ASSERT_EQ(q.init(0, 10, 20, bw, bh), MO_OK);
        EXPECT_EQ(q.pvs()->line.work.box_width, want_w) << bw;
        EXPECT_EQ(q.pvs()->line.work.box_height, want_h) << bw;
    }
    EXPECT_EQ(w.ch[37].buf, 37);
    EXPECT_EQ(e.pvs()->preset.option & 0x700u, 0x100u);
    EXPECT_EQ(e.pvs()->preset.word_ffff, 0xffffu);
}

// Boxes too small for a line image skip line recognition: the steps and the store alone.
TEST(StringRecognition, StepsOfAnEmptyString)
{
    Page e;
    ASSERT_EQ(e.init(0, 10, 20, 300, 4), MO_OK);
    EXPECT_EQ(e.pvs()->no_image, -1);
    EXPECT_EQ(e.busy(), 1);
    EXPECT_EQ(mo_ocr_sub(e.h), MO_OK);
    EXPECT_EQ(e.busy(), 0);
    MO_INT32 n = -1;
    EXPECT_EQ(mo_ocr_get_num(e.h, &n, 0), MO_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pvs_raw_list(e.pvs())[0].string_index, 0);
    EXPECT_EQ(mo_ocr_sub(e.h), MO_ERROR_INVALID_PARAMETER) << "the string is done";
    ASSERT_EQ(e.init(0, 10, 20, 1, 100), MO_OK) << "a degenerate line is no error either";
    EXPECT_EQ(mo_ocr_sub(e.h), MO_OK);
}

TEST(StringRecognition, VerticalStringSetsTheDirectionBits)
{
    Page e;
    ASSERT_EQ(mo_ocr_init(e.h, e.page.data(), 640, 480, 5, 5, 34, 5, 34, 404, 5, 404, 0, 32, 2), MO_OK);
    EXPECT_EQ(e.pvs()->preset.option & 0x700u, 0x200u);
    EXPECT_EQ(e.pvs()->line.vertical, 1);
    EXPECT_EQ(e.pvs()->line.work.length, 400);
    EXPECT_EQ(e.pvs()->line.work.colour, 2);
}

TEST(StringRecognition, ArgumentChecks)
{
    Page e;
    MO_UINT8 *pg = e.page.data();
    const MO_INT32 bad = MO_ERROR_INVALID_PARAMETER;
    EXPECT_EQ(mo_ocr_init(e.h, nullptr, 640, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0, 16, 1), bad);
    EXPECT_EQ(mo_ocr_init(e.h, pg, 63, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0, 16, 1), bad);
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 63, 0, 0, 9, 0, 9, 9, 0, 9, 0, 16, 1), bad);
    EXPECT_EQ(mo_ocr_init(e.h, pg, 1921, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0, 16, 1), bad);
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 1, 0, 9, 0, 9, 9, 0, 9, 0, 16, 1), bad) << "x1 != x4";
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 0, 8, 9, 0, 9, 0, 16, 1), bad) << "x2 != x3";
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 1, 9, 9, 0, 9, 0, 16, 1), bad) << "y1 != y2";
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 0, 9, 9, 0, 8, 0, 16, 1), bad) << "y3 != y4";
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 0, 9, 9, 0, 9, 1, 16, 1), bad) << "no strings: only 0";
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0, 64, 1), bad);
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0, 16, 4), bad);
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 0, 0, 9, 0, 9, 9, 0, 9, -1, 16, 1), bad);
    // Box inside the limits of the handle but outside the page: the cut refuses it.
    EXPECT_EQ(mo_ocr_init(e.h, pg, 640, 480, 600, 0, 700, 0, 700, 9, 600, 9, 0, 16, 1), MO_NG);

    MT_RESULT *r = mo_hb_result(e.h);
    r->count = 3;
    EXPECT_EQ(e.init(2), MO_OK);
    EXPECT_EQ(e.init(3), bad);
    r->count = 63;
    EXPECT_EQ(e.init(49), MO_OK);
    EXPECT_EQ(e.init(50), bad) << "at most 50 strings are handed out";
    r->count = 201;
    EXPECT_EQ(e.init(0), bad) << "unreadable count";

    EngineMemory small(640, 480, 5);
    EXPECT_EQ(mo_ocr_all_init(small.h, 0), MO_OK);
    EXPECT_EQ(mo_ocr_init(small.h, pg, 641, 480, 0, 0, 9, 0, 9, 9, 0, 9, 0, 16, 1), bad) << "wider than planned";
}

TEST(StringRecognition, StepOrder)
{
    EngineMemory e;
    std::vector<MO_UINT8> page = noise_page(640, 480, 6);
    MO_INT32 busy = -1;
    EXPECT_EQ(mo_ocr_sub(e.h), MO_ERROR_INVALID_PARAMETER) << "nothing set up (memory held garbage)";
    EXPECT_EQ(mo_ocr_get_status(e.h, &busy), MO_OK);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(mo_ocr_get_status(e.h, nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_init(e.h, page.data(), 640, 480, 0, 0, 99, 0, 99, 19, 0, 19, 0, 16, 1), MO_NG)
        << "lists not laid out";
    MO_INT32 n = 0;
    EXPECT_EQ(mo_ocr_get_num(e.h, &n, 0), MO_NG);
    EXPECT_EQ(mo_ocr_all_init(e.h, 2), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_all_init(e.h, -1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_all_init(e.h, 1), MO_OK);
    EXPECT_EQ(mo_ocr_sub(e.h), MO_ERROR_INVALID_PARAMETER) << "still nothing set up";

    std::uint32_t block[MO_HANDLE_SIZE / 4];
    MO_HANDLE bare = reinterpret_cast<MO_HANDLE>(block);
    ASSERT_EQ(mo_create_handle(bare, MO_HANDLE_SIZE), MO_OK);
    EXPECT_EQ(mo_ocr_all_init(bare, 0), MO_NG) << "no work memory";
    EXPECT_EQ(mo_ocr_sub(bare), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_get_status(bare, &busy), MO_NG);
}

// Fills the working record as line recognition would.
void recognise(PVS_HANDLE *p, MO_INT32 chars, MO_UINT16 first_code)
{
    PVS_STRING &w = p->line.work;
    w.char_num = chars;
    for (MO_INT32 k = 0; k < chars; ++k) {
        w.ch[k].cand_num = 2;
        pvs_char_set_code(&w.ch[k], 0, static_cast<MO_UINT16>(first_code + k));
        pvs_char_set_code(&w.ch[k], 1, 0x8140);
    }
}

TEST(RawList, BookkeepingThroughTheStore)
{
    Page e;
    PVS_HANDLE *p = e.pvs();
    mo_hb_result(e.h)->count = 60;
    PVS_STRING *raw = pvs_raw_list(p);

    struct Step {
        MO_INT32 index, chars, result, answer, slot;
    } steps[] = {
        {5, 3, 0, PVS_OK, 0},
        {7, 2, PVS_NOTICE_LONG_LINE, PVS_OK, 1},
        {5, 1, PVS_NOTICE_SPACE_OVERFLOW, PVS_OK, 0},
        {9, 4, 7, 7, 2},
    };
    for (const Step &s : steps) {
        ASSERT_EQ(e.init(s.index, 30, 40, 1900 / 4, 100), MO_OK);
        recognise(p, s.chars, static_cast<MO_UINT16>(0x41 + s.index));
        EXPECT_EQ(pvs_ocr_store(p, s.result), s.answer);
        EXPECT_EQ(raw[s.slot].string_index, s.index);
        EXPECT_EQ(raw[s.slot].char_num, s.chars);
        EXPECT_EQ(e.busy(), 0);
    }
    EXPECT_EQ(raw[3].string_index, -1) << "the list still ends after three records";
    EXPECT_EQ(raw[1].box_x, 30);
    EXPECT_EQ(raw[1].box_y, 40);
    EXPECT_EQ(raw[1].box_width, raw[1].length * raw[1].scale / 1024);

    MO_INT32 n = 0;
    EXPECT_EQ(mo_ocr_get_num(e.h, &n, 5), MO_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(mo_ocr_get_num(e.h, &n, 9), MO_OK);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(mo_ocr_get_num(e.h, &n, 11), MO_OK);
    EXPECT_EQ(n, 0) << "never recognised";
    EXPECT_EQ(mo_ocr_get_num(e.h, &n, 50), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_get_num(e.h, nullptr, 5), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_get_candidate_num(e.h, &n, 9, 3), MO_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(mo_ocr_get_candidate_num(e.h, &n, 9, 4), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_get_candidate_num(e.h, &n, 9, -1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_get_candidate_num(e.h, &n, 11, 0), MO_ERROR_INVALID_PARAMETER);
    MO_UINT8 code[2] = {0xEE, 0xEE};
    EXPECT_EQ(mo_ocr_get_char(e.h, code, 9, 3, 0), MO_OK);
    EXPECT_EQ(code[0], 0x00);
    EXPECT_EQ(code[1], 0x41 + 9 + 3);
    EXPECT_EQ(mo_ocr_get_char(e.h, code, 9, 3, 1), MO_OK);
    EXPECT_EQ(code[0], 0x81);
    EXPECT_EQ(code[1], 0x40);
    EXPECT_EQ(mo_ocr_get_char(e.h, code, 9, 3, 2), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_ocr_get_char(e.h, nullptr, 9, 3, 0), MO_ERROR_INVALID_PARAMETER);

    // pvs_ getters on their own.
    EXPECT_EQ(pvs_get_num(p, &n, -1), PVS_ERR_CORE_RANGE);
    EXPECT_EQ(pvs_get_candidate_num(p, &n, 50, 0), PVS_ERR_CORE_RANGE);
    EXPECT_EQ(pvs_get_candidate_num(p, &n, 0, 100), PVS_ERR_CORE_RANGE);
    n = 5;
    EXPECT_EQ(pvs_get_candidate_num(p, &n, 11, 0), PVS_OK);
    EXPECT_EQ(n, 0) << "no record: zero written";
    EXPECT_EQ(pvs_get_char(p, code, 9, 0, 10), PVS_ERR_CORE_RANGE);
}

TEST(RawList, NoFreeRecordGivesUnanalyzable)
{
    Page e;
    PVS_STRING *raw = pvs_raw_list(e.pvs());
    for (MO_INT32 k = 0; k < PVS_LIST_STRINGS; ++k)
        raw[k].string_index = 100 + k;
    ASSERT_EQ(e.init(0, 10, 20, 300, 4), MO_OK);
    EXPECT_EQ(mo_ocr_sub(e.h), MO_UNANALYZABLE);
    EXPECT_EQ(e.busy(), 0);
    raw[17].string_index = 0;
    ASSERT_EQ(e.init(0, 10, 20, 300, 4), MO_OK);
    EXPECT_EQ(mo_ocr_sub(e.h), MO_OK) << "its own record is found";
    EXPECT_EQ(raw[17].char_num, 0);
}

TEST(RawList, AllInitResetsTheLists)
{
    Page e;
    ASSERT_EQ(e.init(0, 10, 20, 300, 4), MO_OK);
    ASSERT_EQ(mo_ocr_sub(e.h), MO_OK);
    PVS_HANDLE *p = e.pvs();
    p->jobs.chardir_state = 0x100;
    pvs_post_list(p)[4].string_index = 4;
    ASSERT_EQ(mo_ocr_all_init(e.h, 1), MO_OK);
    for (MO_INT32 k = 0; k < PVS_LIST_STRINGS; ++k) {
        for (const PVS_STRING *s : {&pvs_raw_list(p)[k], &pvs_post_list(p)[k]}) {
            EXPECT_EQ(s->string_index, -1);
            EXPECT_EQ(s->char_num, 0);
            EXPECT_EQ(s->scale, 1024);
            EXPECT_EQ(s->sep_no, -1);
        }
    }
    EXPECT_EQ(p->jobs.chardir_state, 0);
    EXPECT_EQ(p->revision, 1);
    EXPECT_EQ(pvs_raw_list(p), reinterpret_cast<PVS_STRING *>(mo_hb_shared(e.h)));
    EXPECT_EQ(reinterpret_cast<MO_UINT8 *>(pvs_post_list(p)), mo_hb_shared(e.h) + 503000);
    EXPECT_EQ(p->line.line_work - (mo_hb_shared(e.h) - e.bytes()), static_cast<MO_UINT32>(PVS_LISTS_BYTES));
}

}  // namespace
