// Partial recognition of a page rectangle: extraction turns, stretching, the partial cut,
// set-up and steps, and re-recognition of a run of characters.
#include <gtest/gtest.h>

#include <vector>

#include "fields/pvs_partial.h"
#include "lines_fixture.h"

using linetest::Band;
using linetest::Rig;

namespace {

constexpr int32_t kRange = static_cast<int32_t>(0x80002270u);
constexpr int32_t kNull = static_cast<int32_t>(0x80002170u);

// Page whose pixel at (x, y) is (x + 10 * y) mod 256.
std::vector<uint8_t> numbered_page(int w, int h)
{
    std::vector<uint8_t> page(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page[y * w + x] = static_cast<uint8_t>((x + 10 * y) & 0xff);
    return page;
}

TEST(PartialExtract, TurnsOfARectangleAtTheBottomLeftEdge)
{
    // 3 x 2 rectangle at x 0, y 4 of a 6 x 6 page: rows {40,41,42}, {50,51,52}.
    const std::vector<uint8_t> page = numbered_page(6, 6);
    struct Case {
        int turn, w, h;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {0, 3, 2, {40, 41, 42, 50, 51, 52}},
        {1, 2, 3, {42, 52, 41, 51, 40, 50}},
        {2, 2, 3, {50, 40, 51, 41, 52, 42}},
        {3, 3, 2, {52, 51, 50, 42, 41, 40}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(16, 0xEE);
        int32_t x = 0, y = 4, w = 3, h = 2;
        ASSERT_EQ(pvs_post_get_extract_image(page.data(), 6, 6, &x, &y, &w, &h, c.turn, buf.data()), 0) << c.turn;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, c.w) << c.turn;
        EXPECT_EQ(h, c.h) << c.turn;
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 6), c.out) << c.turn;
        EXPECT_EQ(buf[6], 0xEE) << "writes beyond the rectangle, turn " << c.turn;
    }
}

TEST(PartialExtract, RefusesRectanglesOffThePageAndOtherTurns)
{
    const std::vector<uint8_t> page = numbered_page(64, 64);
    std::vector<uint8_t> buf(64 * 64);
    struct Case {
        int x, y, w, h, turn;
    };
    const Case cases[] = {{1, 0, 64, 1, 0}, {0, 60, 4, 5, 0}, {-1, 0, 4, 4, 0},
                          {0, 0, 0, 4, 0},  {0, 0, 4, 4, 4},  {0, 0, 4, 4, -1}};
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(pvs_post_get_extract_image(page.data(), 64, 64, &x, &y, &w, &h, c.turn, buf.data()), kRange);
        EXPECT_EQ(x, c.x);
    }
    int32_t x = 0, y = 0, w = 4, h = 4;
    EXPECT_EQ(pvs_post_get_extract_image(nullptr, 64, 64, &x, &y, &w, &h, 0, buf.data()), kNull);
    // More than 288,000 bytes.
    std::vector<uint8_t> big(1920 * 160);
    w = 1920;
    h = 151;
    EXPECT_EQ(pvs_post_get_extract_image(big.data(), 1920, 160, &x, &y, &w, &h, 0, big.data()), kRange);
}

TEST(PartialStretch, InsertsAveragedColumnsEveryStep)
{
    std::vector<uint8_t> img(20);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 10; ++c)
            img[r * 10 + c] = static_cast<uint8_t>(10 * c + r);
    std::vector<uint8_t> out(64, 0);
    int32_t w = 10, h = 2;
    ASSERT_EQ(pvs_post_stretch_image(img.data(), &w, &h, 150, out.data(), 0), 0);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 2);
    const std::vector<uint8_t> row0 = {0, 5, 10, 20, 25, 30, 40, 45, 50, 60, 65, 70, 80, 85, 90};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 15), row0);
    EXPECT_EQ(out[15], 1);

    // Percentage 200 on rows: after every row; the last row is copied.
    std::vector<uint8_t> col = {0, 10, 20};
    w = 1;
    h = 3;
    ASSERT_EQ(pvs_post_stretch_image(col.data(), &w, &h, 200, out.data(), 1), 0);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), (std::vector<uint8_t>{0, 5, 10, 15, 20, 20}));

    w = 10;
    h = 2;
    EXPECT_EQ(pvs_post_stretch_image(img.data(), &w, &h, 125, out.data(), 0), kRange);
    ASSERT_EQ(pvs_post_stretch_image(img.data(), &w, &h, 100, out.data(), 0), 0);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 20), img);
    // The stretched image must fit 288,000 bytes.
    std::vector<uint8_t> wide(1500 * 150, 1);
    std::vector<uint8_t> wide_out(288000);
    w = 1500;
    h = 150;
    EXPECT_EQ(pvs_post_stretch_image(wide.data(), &w, &h, 200, wide_out.data(), 0), kRange);
    EXPECT_EQ(w, 1500);
}

TEST(PartialCut, LinesAre64AcrossAndAtMost2048Along)
{
    const std::vector<uint8_t> page = numbered_page(1920, 100);
    std::vector<uint8_t> line(2048 * 64);
    struct Case {
        int bw, bh, vertical, lw, lh, scale;
        int32_t rc;
    };
    const Case cases[] = {
        {40, 20, 0, 128, 64, 320, 0},                                      // small boxes are enlarged
        {64, 64, 0, 64, 64, 1024, 0},                                      // equal sizes still scaled
        {20, 40, 1, 64, 128, 320, 0},    {1600, 40, 0, 2048, 51, 800, 0},  // too long: 2048 along, across shrinks
        {1900, 4, 0, 0, 0, 950, kRange},                                   // 4 across at 2048 along is too thin
    };
    for (const Case& c : cases) {
        int32_t lw = -1, lh = -1, sc = -1;
        EXPECT_EQ(pvs_post_part_ocr_cutimage(page.data(), 1920, 100, 1, 0, 0, c.bw - 1, 0, c.bw - 1, c.bh - 1, 0,
                                             c.bh - 1, line.data(), &lw, &lh, &sc, c.vertical),
                  c.rc)
            << c.bw << "x" << c.bh;
        EXPECT_EQ(lw, c.lw) << c.bw << "x" << c.bh;
        EXPECT_EQ(lh, c.lh) << c.bw << "x" << c.bh;
        EXPECT_EQ(sc, c.scale) << c.bw << "x" << c.bh;
    }
    int32_t lw = 0, lh = 0, sc = 0;
    // Pages of 32 pixels are accepted, 31 refused.
    EXPECT_EQ(
        pvs_post_part_ocr_cutimage(page.data(), 32, 32, 1, 0, 0, 31, 0, 31, 9, 0, 9, line.data(), &lw, &lh, &sc, 0), 0);
    EXPECT_EQ(
        pvs_post_part_ocr_cutimage(page.data(), 31, 32, 1, 0, 0, 30, 0, 30, 9, 0, 9, line.data(), &lw, &lh, &sc, 0),
        kRange);
    // Corners off the page.
    EXPECT_EQ(
        pvs_post_part_ocr_cutimage(page.data(), 64, 64, 1, 0, 0, 64, 0, 64, 9, 0, 9, line.data(), &lw, &lh, &sc, 0),
        kRange);
}

std::vector<uint8_t> dic()
{
    return linetest::tiny_dictionary({'a', 'b', 'c', 'd'});
}

// A 400 x 120 page with n letter blocks in the band y 40..63 from x 20.
std::vector<uint8_t> letter_page(int n, int W = 400, int H = 120)
{
    std::vector<uint8_t> page(static_cast<size_t>(W * H), 235);
    for (int k = 0; k < n; ++k)
        for (int y = 43; y < 59; ++y)
            for (int x = 24 + 14 * k; x < 33 + 14 * k; ++x)
                page[y * W + x] = 20;
    return page;
}

int32_t run_to_end(PVS_HANDLE* p)
{
    int32_t rc = 0;
    for (int guard = 0; guard < 5000 && p->line.state != 0 && rc == 0; ++guard)
        rc = pvs_post_ocr_divprocessing_divonly(p);
    return rc;
}

TEST(PartialRecognition, RecognisesARectangleWithoutStoringIt)
{
    Rig rig(linetest::kLatin, dic());
    const std::vector<uint8_t> page = letter_page(8);
    ASSERT_EQ(pvs_post_part_ocr_before(rig.p, page.data(), 400, 120, 20, 40, 130, 24, 1, 0), 0);
    EXPECT_EQ(rig.p->image.part_box[0], 20);
    EXPECT_EQ(rig.p->image.part_box[1], 40);
    EXPECT_EQ(rig.p->image.part_box[3], 64);
    EXPECT_EQ(rig.p->line.state, 256);
    ASSERT_EQ(run_to_end(rig.p), 0);
    EXPECT_EQ(rig.p->line.state, 0);
    EXPECT_GE(rig.work().char_num, 6);
    EXPECT_LE(rig.work().char_num, 10);
    // Nothing reaches the raw list.
    EXPECT_EQ(pvs_raw_list(rig.p)[0].string_index, -1);
}

TEST(PartialRecognition, CharacterLimitStopsTheLine)
{
    Rig rig(linetest::kLatin, dic());
    const std::vector<uint8_t> page = letter_page(20);
    rig.p->jobs.part_char_limit = 5;
    ASSERT_EQ(pvs_post_part_ocr_before(rig.p, page.data(), 400, 120, 20, 40, 300, 24, 1, 0), 0);
    ASSERT_EQ(run_to_end(rig.p), 0);
    EXPECT_LE(rig.work().char_num, 5);
}

TEST(PartialRecognition, SetUpRefusals)
{
    Rig rig(linetest::kLatin, dic());
    const std::vector<uint8_t> page = letter_page(2);
    EXPECT_EQ(pvs_post_part_ocr_before(rig.p, page.data(), 400, 120, 20, 40, 0, 24, 1, 0), kRange);
    EXPECT_EQ(pvs_post_part_ocr_before(nullptr, page.data(), 400, 120, 20, 40, 10, 24, 1, 0), kNull);
    // A rectangle reaching past the page edge.
    EXPECT_EQ(pvs_post_part_ocr_before(rig.p, page.data(), 400, 120, 390, 40, 20, 24, 1, 0), kRange);
    MO_UINT8* line = nullptr;
    ASSERT_EQ(pvs_get_work_mem(rig.p, &line), 0);
    EXPECT_EQ(pvs_post_part_ocr_init(rig.p, line, 0, 0, 0, 64, 0, 1, 1024), kRange);
    EXPECT_EQ(pvs_post_part_ocr_init(rig.p, line, 0, 0, 64, 64, 2, 1, 1024), kRange);
    EXPECT_EQ(pvs_post_part_ocr_init(rig.p, line, 0, 0, 64, 64, 0, 3, 1024), kRange);
    EXPECT_EQ(pvs_post_part_ocr_init(rig.p, line, 0, 0, 64, 64, 0, 1, -1), kRange);
    // A line image outside the work memory.
    std::vector<uint8_t> outside(64 * 64);
    EXPECT_EQ(pvs_post_part_ocr_init(rig.p, outside.data(), 0, 0, 64, 64, 0, 1, 1024), kRange);
}

// The page of the last string set-up.
void use_page(Rig& rig, std::vector<uint8_t>& page)
{
    mo_ptr_set(&rig.p->image.page, page.data());
    rig.p->image.page_width = 400;
    rig.p->image.page_height = 120;
}

// String record of n characters 10 line pixels apart over a page box at (20, 40) of 300 x 24.
PVS_STRING string_of(int n)
{
    PVS_STRING s{};
    s.char_num = n;
    s.scale = 1024;
    s.colour = 1;
    s.box_x = 20;
    s.box_y = 40;
    s.box_width = 300;
    s.box_height = 24;
    for (int k = 0; k < n; ++k) {
        s.ch[k].x = 14 * k;
        s.ch[k].width = 10;
        s.ch[k].cand_num = 1;
        pvs_char_set_code(&s.ch[k], 0, static_cast<uint16_t>('z'));
    }
    return s;
}

TEST(PartialRecognition, ReRecognitionWithoutCharactersLeavesTheString)
{
    Rig rig(linetest::kLatin, dic());
    std::vector<uint8_t> blank(400 * 120, 235);
    use_page(rig, blank);
    PVS_STRING s = string_of(6);
    const int32_t percents[2] = {50, 50};
    // The first piece is 8 pixels wide and is widened to 32.
    ASSERT_EQ(pvs_post_result_part_ocr(rig.p, &s, 1, 1, 1, percents, 100, 0), 0);
    ASSERT_EQ(pvs_post_result_part_ocr(rig.p, &s, 2, 3, 2, percents, 150, 0), 0);
    EXPECT_EQ(s.char_num, 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(pvs_char_code(&s.ch[k], 0), 'z');
}

TEST(PartialRecognition, ReRecognitionReplacesTheRun)
{
    Rig rig(linetest::kLatin, dic());
    std::vector<uint8_t> page = letter_page(8);
    use_page(rig, page);
    PVS_STRING s = string_of(3);
    s.ch[2].x = 290;
    const int32_t percents[1] = {100};
    ASSERT_EQ(pvs_post_result_part_ocr(rig.p, &s, 1, 1, 1, percents, 100, 0), 0);
    ASSERT_GT(s.char_num, 3);
    EXPECT_EQ(pvs_char_code(&s.ch[0], 0), 'z');
    EXPECT_EQ(pvs_char_code(&s.ch[s.char_num - 1], 0), 'z');
    EXPECT_NE(pvs_char_code(&s.ch[1], 0), 'z');
    EXPECT_EQ(s.ch[1].x, s.ch[0].x + s.ch[0].width + 1);
}

TEST(PartialRecognition, ReRecognitionRefusals)
{
    Rig rig(linetest::kLatin, dic());
    std::vector<uint8_t> page = letter_page(2);
    use_page(rig, page);
    PVS_STRING s = string_of(4);
    const int32_t percents[1] = {100};
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, 0, 0, 1, percents, 100, 0), kRange);
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, -1, 1, 1, percents, 100, 0), kRange);
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, 3, 2, 1, percents, 100, 0), kRange);
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, 0, 1, 0, percents, 100, 0), kRange);
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, 0, 1, 1, nullptr, 100, 0), kNull);
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, 0, 1, 1, percents, 125, 0), kRange);
    // A string of scale 0 would divide by zero.
    s.scale = 0;
    EXPECT_EQ(pvs_post_result_part_ocr(rig.p, &s, 0, 1, 1, percents, 100, 0), kRange);
}

}  // namespace
