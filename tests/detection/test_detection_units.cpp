// Detector internals on small hand-made planes, and the public detection calls on synthetic pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <random>
#include <set>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "detect_run.h"
#include "mo_api.h"
#include "mo_handle.h"
#include "mt_work.h"
#include "render/card.h"
#include "render/page.h"

using vantrel::detect_test::Config;
using vantrel::detect_test::detect;

namespace {

// A work area carved for a w x h region, with the record set up as the start step does.
struct Planes {
    std::vector<uint32_t> mem;
    MT_RESULT result{};
    MT_WORK* rec = nullptr;

    Planes(int w, int h, int s = 1, int layout = 2048)
    {
        int32_t need = 0, rs = 0;
        EXPECT_EQ(mt_get_size(w, h, &need, &rs, s), 0);
        mem.assign(static_cast<size_t>(need) / 4 + 1, 0);
        EXPECT_EQ(mt_alloc(&rec, reinterpret_cast<uint8_t*>(mem.data()), w, h, s, &result), 0);
        rec->page_w = rec->region_w = w;
        rec->page_h = rec->region_h = h;
        rec->plane_w = rec->saved_w = w / s;
        rec->plane_h = rec->saved_h = h / s;
        rec->plane_area = rec->plane_w * rec->plane_h;
        rec->scale = s;
        rec->layout = layout;
        rec->pass_colour = 1;
        rec->ink_sel = rec->ink1;
        rec->threshold = 1;
    }
    int16_t* ink() { return mt_plane(rec, rec->ink1); }
    void fill(int x0, int y0, int x1, int y1, int16_t v = 100)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ink()[y * rec->plane_w + x] = v;
    }
    MT_COMPONENT& comp(int id) { return mt_comps(rec)[id]; }
    // Labels the ink and hands the label plane to string building as the rotation does.
    void labelAsRotated()
    {
        ASSERT_EQ(mt_label(rec), 0);
        std::memcpy(mt_plane(rec, rec->p1_rotated), mt_plane(rec, rec->p0_label),
                    sizeof(int16_t) * static_cast<size_t>(rec->plane_w) * static_cast<size_t>(rec->plane_h));
    }
    MT_WINDOW window(int top, int bottom, int left, int right) { return mt_make_window(rec, top, bottom, left, right); }
};

cv::Mat blankPage(int w, int h, int grey = 235)
{
    return cv::Mat(h, w, CV_8U, cv::Scalar(grey));
}

void text(cv::Mat& page, const char* s, int x, int y, double scale = 1.4, int thickness = 3, int ink = 25)
{
    cv::putText(page, s, {x, y}, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(ink), thickness, cv::LINE_AA);
}

cv::Mat simpleCard()
{
    cv::Mat page = blankPage(1600, 1000);
    text(page, "Vantrel Corporation", 120, 160, 2.2, 5);
    text(page, "Aiko Tanaka", 120, 360, 2.6, 6);
    text(page, "Tel 03-1234-5678", 120, 620);
    text(page, "aiko@example.com", 120, 720);
    text(page, "1-2-3 Minato, Tokyo", 120, 820);
    return page;
}

}  // namespace

TEST(DetectorTrig, TablesAndRootAnchors)
{
    int32_t v = 0;
    ASSERT_EQ(mt_get_sin(60, &v), 0);
    EXPECT_EQ(v, 511);
    ASSERT_EQ(mt_get_cos(120, &v), 0);
    EXPECT_EQ(v, 512);
    int32_t a = 0, b = 0;
    mt_get_sin(-179, &a);
    mt_get_sin(179, &b);
    EXPECT_EQ(a, -b);
    EXPECT_NE(mt_get_cos(180, &v), 0);
    EXPECT_NE(mt_get_sin(-180, &v), 0);
    const struct {
        int deg, sin, cos;
    } whole[] = {{30, 32767, 56755}, {-30, -32767, 56755}, {60, 56755, 32768},
                 {90, 65536, 0},     {360, 0, 65536},      {400, 42125, 50203}};
    for (const auto& w : whole) {
        EXPECT_EQ(mt_sintable(w.deg), w.sin) << w.deg;
        EXPECT_EQ(mt_costable(w.deg), w.cos) << w.deg;
    }
    EXPECT_EQ(mt_sintable(400), mt_sintable(40));
    const struct {
        int in, out;
    } roots[] = {{1, 1}, {8, 3}, {9, 3}, {0, -3400}};
    for (const auto& r : roots)
        EXPECT_EQ(mt_sqrt(r.in), r.out) << r.in;
}

TEST(DetectorLabel, ConnectivityAndFindings)
{
    {
        Planes p(64, 64);
        p.fill(10, 10, 14, 14);
        p.fill(15, 15, 19, 19);  // touches the first only at a corner
        ASSERT_EQ(mt_label(p.rec), 0);
        EXPECT_EQ(p.rec->comp_count, 2);
    }
    {
        Planes p(64, 64);
        p.fill(10, 10, 12, 30);  // left arm
        p.fill(20, 10, 22, 30);  // right arm, joined only at the bottom
        p.fill(10, 28, 22, 30);
        p.fill(40, 40, 42, 42);
        ASSERT_EQ(mt_label(p.rec), 0);
        EXPECT_EQ(p.rec->comp_count, 2);
        EXPECT_EQ(p.comp(1).width, 13);
        EXPECT_EQ(p.comp(1).height, 21);
    }
    {
        Planes p(64, 64);
        p.fill(10, 10, 20, 20);
        EXPECT_EQ(mt_label(p.rec), -703);
    }
    {
        Planes p(64, 64);
        EXPECT_EQ(mt_label(p.rec), -703);
    }
}

// The smoothing, response and ink planes equal their definitions, written out pixel by pixel
// here, on random planes of several sizes, in both colour modes.
TEST(DetectorFilters, PlanesEqualTheirDefinitions)
{
    static const int kernel[5][5] = {
        {1, 6, 9, 6, 1}, {6, 11, -9, 11, 6}, {9, -9, -96, -9, 9}, {6, 11, -9, 11, 6}, {1, 6, 9, 6, 1}};
    const struct {
        int w, h, top, colourDecide, passColour;
        unsigned seed;
    } cases[] = {{32, 32, 63, 1, 1, 1}, {37, 45, 40, 0, 1, 2}, {64, 33, 63, 0, 2, 3}, {33, 70, 12, 1, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " seed " << c.seed);
        Planes p(c.w, c.h);
        p.rec->colour_decide = c.colourDecide;
        p.rec->pass_colour = c.passColour;
        const int w = c.w, h = c.h;
        const auto at = [w](const std::vector<int>& v, int x, int y) { return v[static_cast<size_t>(y * w + x)]; };
        const auto plane = [&p, w, h](uint32_t off) {
            const int16_t* q = mt_plane(p.rec, off);
            return std::vector<int>(q, q + w * h);
        };
        std::mt19937 rng(c.seed);
        int16_t* reduced = mt_plane(p.rec, p.rec->p1_reduced);
        for (int i = 0; i < w * h; ++i)
            reduced[i] = static_cast<int16_t>(rng() % static_cast<unsigned>(c.top + 1));

        const std::vector<int> in = plane(p.rec->p1_reduced);
        ASSERT_EQ(mt_flat_img(p.rec), 0);
        const std::vector<int> flat = plane(p.rec->p0_smoothed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int want = at(in, x, y);
                if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += at(in, x + dx, y + dy);
                    want = sum / 9;
                }
                ASSERT_EQ(at(flat, x, y), want) << x << ", " << y;
            }

        ASSERT_EQ(mt_log_filter(p.rec), 0);
        const std::vector<int> response = plane(p.rec->p1_response);
        int peak = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int want = 0;
                if (x >= 2 && y >= 2 && x < w - 2 && y < h - 2) {
                    for (int ky = 0; ky < 5; ++ky)
                        for (int kx = 0; kx < 5; ++kx)
                            want += kernel[ky][kx] * at(flat, x + kx - 2, y + ky - 2);
                    peak = std::max(peak, std::abs(want));
                    want = std::clamp(want, -32767, 32767);
                }
                ASSERT_EQ(at(response, x, y), want) << x << ", " << y;
            }
        const int T = (peak + 200) / 400;
        ASSERT_EQ(p.rec->threshold, T);

        ASSERT_EQ(mt_make_binary(p.rec), 0);
        const bool make1 = c.colourDecide == 1 || c.passColour == MO_COLOUR_DARK_ON_LIGHT;
        const bool make2 = c.colourDecide == 1 || c.passColour == MO_COLOUR_LIGHT_ON_DARK;
        const std::vector<int> ink1 = plane(p.rec->ink1), ink2 = plane(p.rec->ink2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                const int v = at(response, x, y);
                int a = v, b = -v;
                bool pos = false, neg = false;
                for (int dy = -1; dy <= 1 && !frame; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        pos = pos || at(response, x + dx, y + dy) >= T;
                        neg = neg || at(response, x + dx, y + dy) <= -T;
                    }
                if (v > -T && v < T && pos && neg) a = b = -T;
                if (make1) {
                    ASSERT_EQ(at(ink1, x, y), frame ? 0 : a) << x << ", " << y;
                }
                if (make2) {
                    ASSERT_EQ(at(ink2, x, y), frame ? 0 : b) << x << ", " << y;
                }
            }
    }
}

TEST(DetectorNoise, SizeAndBorderTests)
{
    // Ten components of total width 100: width 121 goes, 120 stays.
    for (int wide : {120, 121}) {
        Planes p(400, 200);
        MT_COMPONENT* t = mt_comps(p.rec);
        std::memset(t, 0, sizeof(MT_COMPONENT) * 12);
        for (int i = 1; i <= 10; ++i) {
            t[i] = MT_COMPONENT{static_cast<int16_t>(10 + 30 * i), 50, 10, 10, 0, 0, 100, 0, 0, 1,
                                static_cast<int16_t>(i),           0,  0};
        }
        t[10].x0 = 5;
        t[10].width = static_cast<int16_t>(wide);
        p.rec->comp_count = 10;
        ASSERT_EQ(mt_size_nrej(p.rec, 100, 100, 10), 0);
        EXPECT_EQ(t[10].state, wide == 121 ? -1 : 1) << wide;
    }
    // A box starting at column 2 touches the border; one at column 3 does not.
    for (int x0 : {2, 3}) {
        Planes p(200, 200);
        MT_COMPONENT* t = mt_comps(p.rec);
        std::memset(t, 0, sizeof(MT_COMPONENT) * 3);
        t[1] = MT_COMPONENT{static_cast<int16_t>(x0), 50, 10, 10, 0, 0, 100, 0, 0, 1, 1, 0, 0};
        p.rec->comp_count = 1;
        ASSERT_EQ(mt_touch_nrej(p.rec), 0);
        EXPECT_EQ(t[1].state, x0 == 2 ? -1 : 1);
    }
}

TEST(DetectorNoise, UnderlineSplitsOffAndIsJudgedLater)
{
    Planes p(300, 200, 1);
    p.fill(20, 30, 30, 70);  // letters standing on the rule
    p.fill(60, 30, 70, 70);
    p.fill(100, 30, 110, 70);
    p.fill(20, 71, 250, 73);  // the rule, wider than a third of the plane
    p.fill(200, 120, 210, 130);
    ASSERT_EQ(mt_label(p.rec), 0);
    const int before = p.rec->comp_count;
    mt_flags(p.rec)[before + 1] = 77;  // stale value where the split-off part will go
    ASSERT_EQ(mt_under_line_nrej(p.rec), 0);
    ASSERT_EQ(p.rec->comp_count, before + 1);
    const MT_COMPONENT& rule = p.comp(before + 1);
    // The split is at the first thin row above the rule's widest row.
    EXPECT_EQ(rule.y0, 70);
    EXPECT_EQ(rule.height, 4);
    EXPECT_EQ(p.comp(1).y0 + p.comp(1).height, 70);
    EXPECT_EQ(mt_flags(p.rec)[before + 1], 1);
}

TEST(DetectorMerge, GapOfEightyJoinsEightyOneDoesNot)
{
    for (int gap : {80, 81}) {
        Planes p(1000, 200, 2);
        MT_COMPONENT* t = mt_comps(p.rec);
        std::memset(t, 0, sizeof(MT_COMPONENT) * 4);
        // Holders keep their rightmost column and bottom row in width and height.
        t[1] = MT_COMPONENT{100, 50, 139, 69, 0, 0, 1, 0, 0, 1, 1, 1, 0};
        const int16_t x0 = static_cast<int16_t>(140 + gap);
        t[2] = MT_COMPONENT{x0, 50, static_cast<int16_t>(x0 + 39), 69, 0, 0, 1, 0, 0, 1, 2, 2, 0};
        t[3] = MT_COMPONENT{400, 80, 439, 94, 0, 0, 1, 0, 0, 1, 3, 3, 0};  // keeps the mean height below 20
        p.rec->comp_count = 3;
        // Each box is inked on the label plane under its own id.
        int16_t* lab = mt_plane(p.rec, p.rec->p1_rotated);
        for (int i = 1; i <= 3; ++i)
            for (int y = t[i].y0; y <= t[i].height; ++y)
                for (int x = t[i].x0; x <= t[i].width; ++x)
                    lab[y * p.rec->plane_w + x] = static_cast<int16_t>(i);
        ASSERT_EQ(mt_adjust_horizontally(p.rec), 0);
        EXPECT_EQ(p.rec->comp_count, gap == 80 ? 2 : 3) << gap;
    }
}

// Strokes of one large character fall apart at the plane's scale into pieces stacked with a
// row between them; where another piece of the line inks that row the line stays one string,
// while a row without ink parts two lines.
TEST(DetectorStrings, StackedPiecesOfOneLineStayOneString)
{
    for (bool inked : {true, false}) {
        Planes p(1000, 500, 5);
        p.fill(20, 40, 26, 44);  // first character: upper and lower pieces
        p.fill(20, 46, 26, 50);
        p.fill(28, 40, 38, inked ? 45 : 44);  // second character: its upper piece inks row 45 or not
        p.fill(28, inked ? 47 : 46, 38, 50);
        p.fill(120, 80, 160, 88);  // a line elsewhere
        p.labelAsRotated();
        ASSERT_EQ(mt_connect_rect_multi(p.rec), 0);
        std::set<int> strings;
        for (int i = 1; i <= 4; ++i)
            strings.insert(p.comp(i).strno);
        EXPECT_EQ(strings.size(), inked ? 1u : 2u) << inked;
    }
}

// A line is cut where characters of clearly different height meet, but not between the
// letters of one word: "…Design Inc." keeps "nc." when it stands one column after the "I".
TEST(DetectorStrings, SizeCutNeedsAWordSpace)
{
    for (int gap : {1, 3}) {
        Planes p(1000, 500, 5);
        p.fill(20, 20, 40, 32);  // capitals and ascenders: the top of the window
        p.fill(43, 20, 90, 32);
        p.fill(94, 20, 96, 29);  // "I"
        const int n0 = 97 + gap;
        p.fill(n0, 23, n0 + 6, 29);  // "nc." at half the height above the middle
        p.fill(n0 + 8, 23, n0 + 14, 29);
        p.labelAsRotated();
        const MT_WINDOW w = p.window(20, 32, 18, 120);
        int32_t pieces[6] = {}, count = 0;
        ASSERT_EQ(mt_cut_smallbig(p.rec, &w, mt_scratch(p.rec), pieces, &count), 0);
        EXPECT_EQ(count, gap == 1 ? 1 : 2) << gap;
    }
}

TEST(DetectorDirection, TransposeAndTurnBack)
{
    Planes p(100, 60, 1);
    p.fill(5, 7, 5, 7, 42);
    p.rec->centre_x = 50;
    p.rec->centre_y = 30;
    ASSERT_EQ(mt_set_direction(p.rec, 32), 0);
    EXPECT_EQ(p.rec->plane_w, 60);
    EXPECT_EQ(p.rec->plane_h, 100);
    // old (row 7, column 5) is new (row 100 - 1 - 5, column 7)
    EXPECT_EQ(p.ink()[(100 - 1 - 5) * 60 + 7], 42);
    ASSERT_EQ(mt_set_direction(p.rec, 32), 0);
    EXPECT_EQ(p.rec->plane_w, 100);
    EXPECT_EQ(p.rec->plane_h, 60);
    // The transposed top rows are the region's right columns: a string at the top-left of the
    // transposed region comes back at the region's top-right, with its sides exchanged.
    Planes q(100, 60, 1);
    ASSERT_EQ(mt_set_direction(q.rec, 32), 0);
    q.result.count = 1;
    q.result.str[0] = MT_STRING{0, 0, 29, 0, 29, 9, 0, 9, 30, 10, 1, 0, 1};
    ASSERT_EQ(mt_back_direction(q.rec, &q.result, 32, 0x2000), 0);
    const MT_STRING& e = q.result.str[0];
    EXPECT_EQ(e.x1, 90);
    EXPECT_EQ(e.x3, 99);
    EXPECT_EQ(e.y1, 0);
    EXPECT_EQ(e.y3, 29);
    EXPECT_EQ(e.width, 10);
    EXPECT_EQ(e.height, 30);
}

// At scale 5 a region 100 to 104 pixels wide has the same 20 plane columns: a string on its
// last two columns (pixels 90 to 99) comes back there whatever the remainder, not moved
// towards the unsampled pixels on the right.
TEST(DetectorDirection, TurnBackKeepsTheSampledColumns)
{
    for (int width = 100; width <= 104; ++width) {
        Planes q(width, 60, 5);
        ASSERT_EQ(mt_set_direction(q.rec, 32), 0);
        q.result.count = 1;
        // transposed plane rows 0 and 1: region rows 0 to 9
        q.result.str[0] = MT_STRING{0, 0, 29, 0, 29, 9, 0, 9, 30, 10, 1, 0, 1};
        ASSERT_EQ(mt_back_direction(q.rec, &q.result, 32, 0x2000), 0);
        const MT_STRING& e = q.result.str[0];
        EXPECT_EQ(e.x1, 90) << width;
        EXPECT_EQ(e.x4, 90) << width;
        EXPECT_EQ(e.x2, 99) << width;
        EXPECT_EQ(e.x3, 99) << width;
        EXPECT_EQ(e.y1, 0) << width;
        EXPECT_EQ(e.y3, 29) << width;
    }
}

TEST(DetectionCalls, SetUpChecks)
{
    MO_INT32 size = 0;
    ASSERT_EQ(mo_get_handle_size(&size), MO_OK);
    std::vector<uint32_t> block(static_cast<size_t>(size) / 4 + 1);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block.data());
    ASSERT_EQ(mo_create_handle(h, static_cast<MO_UINT32>(size)), MO_OK);
    EXPECT_EQ(mo_dtstr_init(nullptr, 2048, 64, 4, 1, 1), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_dtstr_init(h, 4096, 64, 4, 1, 1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_init(h, 2048, 48, 4, 1, 1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_init(h, 2048, 64, 3, 1, 1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_init(h, 2048, 64, 4, 0, 1), MO_ERROR_INVALID_PARAMETER);
    ASSERT_EQ(mo_dtstr_init(h, 4096, 64, 4, 1, 2), MO_OK);
    MO_INT32 busy = 0;
    ASSERT_EQ(mo_dtstr_get_status(h, &busy), MO_OK);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(reinterpret_cast<MO_HANDLE_BLOCK*>(h)->dt_state, 0x100);
    EXPECT_EQ(mo_dtstr_get_status(h, nullptr), MO_ERROR_INVALID_PARAMETER);

    MO_UINT32 need = 0;
    ASSERT_EQ(mo_get_memory_size(h, &need, 1920, 1920, 5), MO_OK);
    std::vector<uint32_t> work(need / 4 + 1);
    ASSERT_EQ(mo_set_handle(h, reinterpret_cast<MO_UINT8*>(work.data()), need), MO_OK);
    cv::Mat page = simpleCard();
    // Before any detection the getters refuse.
    MO_INT32 n = 0, d = 0;
    EXPECT_EQ(mo_dtstr_get_num(h, &n), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_get_direction(h, &d), MO_NG);
    ASSERT_EQ(mo_dtstr_init(h, 2048, 64, 4, 1, 2), MO_OK);
    EXPECT_EQ(mo_dtstr_multi_sub(h, page.data, 1600, 1000, 0, 0, 63, 1000), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_multi_sub(h, page.data, 1600, 1000, 1540, 0, 64, 1000), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_multi_sub(h, nullptr, 1600, 1000, 0, 0, 1600, 1000), MO_ERROR_INVALID_PARAMETER);
    // Layouts that are accepted but do not run.
    ASSERT_EQ(mo_dtstr_init(h, 512, 64, 4, 1, 2), MO_OK);
    EXPECT_EQ(mo_dtstr_multi_sub(h, page.data, 1600, 1000, 0, 0, 1600, 1000), MO_ERROR_INVALID_PARAMETER);
    // The page or region may not change while the job runs.
    ASSERT_EQ(mo_dtstr_init(h, 2048, 64, 4, 1, 2), MO_OK);
    ASSERT_EQ(mo_dtstr_multi_sub(h, page.data, 1600, 1000, 0, 0, 1600, 1000), MO_OK);
    EXPECT_EQ(mo_dtstr_multi_sub(h, page.data, 1600, 1000, 0, 0, 1500, 1000), MO_NG);
    EXPECT_EQ(mo_dtstr_multi_sub(h, page.data, 1600, 1000, 0, 0, 1600, 1000), MO_OK);
    EXPECT_EQ(mo_dtstr_multi_sub(nullptr, page.data, 1600, 1000, 0, 0, 1600, 1000), MO_ERROR_INVALID_HANDLE);
}

TEST(DetectionCalls, StepAccountingOfAHorizontalPage)
{
    Config off;
    off.distortion = 2;
    const auto run = detect(simpleCard(), off);
    EXPECT_EQ(run.status, MO_OK);
    const std::vector<int> expected = {0x100, 0x400, 0x600, 0x200, 0x300, 0x200, 0x300, 0x500};
    EXPECT_EQ(run.states, expected);
    EXPECT_EQ(run.direction, 16);
    EXPECT_EQ(run.boxes.size(), 5u);
    for (const auto& b : run.boxes)
        EXPECT_EQ(b.colour, 1);
    // With the distortion flag on, the correction fits the level page, finds nothing to correct and
    // detection starts in the call of its last step; the rewrite state ends at once.
    const auto on = detect(simpleCard());
    const std::vector<int> expected_on = {0x10,  0x21,  0x20,  0x30,  0x40,  0x400, 0x600,
                                          0x200, 0x300, 0x200, 0x300, 0x500, 0x700};
    EXPECT_EQ(on.states, expected_on);
    EXPECT_EQ(on.boxes.size(), 5u);
}

TEST(DetectionCalls, BlankSmallAndOversizedPages)
{
    Config fixed;
    fixed.colour = 1;
    fixed.distortion = 2;
    const auto blank_fixed = detect(blankPage(800, 500), fixed);
    EXPECT_EQ(blank_fixed.status, MO_UNANALYZABLE);
    EXPECT_EQ(blank_fixed.states.back(), 0x200);
    const auto blank = detect(blankPage(800, 500));
    EXPECT_EQ(blank.status, MO_OK);
    EXPECT_TRUE(blank.boxes.empty());
    EXPECT_EQ(blank.direction, 16);

    cv::Mat tiny = blankPage(64, 64);
    text(tiny, "Ab", 5, 40, 1.0, 2);
    const auto small = detect(tiny);
    EXPECT_TRUE(small.status == MO_OK || small.status == MO_UNANALYZABLE);
    EXPECT_LE(small.calls, 20);

    cv::Mat block = simpleCard();
    cv::rectangle(block, cv::Rect(900, 250, 600, 600), cv::Scalar(20), cv::FILLED);
    const auto dropped = detect(block);
    EXPECT_EQ(dropped.status, MO_OK);
    for (const auto& b : dropped.boxes)
        EXPECT_LE(static_cast<long>(b.rect().area()), 288000L);
    EXPECT_GE(dropped.boxes.size(), 5u);
}

TEST(DetectionCalls, SixtyLinesReportFifty)
{
    cv::Mat page = blankPage(1600, 1000);
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 3; ++col)
            text(page, "Line-42", 80 + col * 520, 60 + row * 46, 1.0, 2);
    vantrel::detect_test::Engine engine;
    MO_HANDLE h = engine.h;
    // A grid of equal short words: the direction is given, the detector would read it as columns.
    ASSERT_EQ(mo_dtstr_init(h, 2048, 16, 4, 1, 1), MO_OK);
    ASSERT_EQ(vantrel::detect_test::runSteps(h, page, cv::Rect(0, 0, 1600, 1000), 50), MO_OK);
    const MT_RESULT* r = mo_hb_result(h);
    EXPECT_EQ(r->count, 60);
    MO_INT32 n = 0, c = 0, x[8];
    ASSERT_EQ(mo_dtstr_get_num(h, &n), MO_OK);
    EXPECT_EQ(n, 50);
    EXPECT_EQ(mo_dtstr_get_color(h, 49, &c), MO_OK);
    EXPECT_EQ(mo_dtstr_get_color(h, 50, &c), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_dtstr_get_point(h, 50, &x[0], &x[1], &x[2], &x[3], &x[4], &x[5], &x[6], &x[7]),
              MO_ERROR_INVALID_PARAMETER);
    int32_t y[8];
    EXPECT_EQ(mt_get_coordinate_value(r, 59, &y[0], &y[1], &y[2], &y[3], &y[4], &y[5], &y[6], &y[7]), 0);
}

TEST(DetectionCalls, SparseDarkCardKeepsADirection)
{
    cv::Mat page = blankPage(1600, 1000);
    text(page, "Ken Sato", 600, 450, 1.2, 2);
    text(page, "03-5555-0101", 600, 520, 1.0, 2);
    const auto run = detect(page);
    EXPECT_EQ(run.status, MO_OK);
    EXPECT_EQ(run.direction, 16);
    EXPECT_GE(run.boxes.size(), 1u);
}

TEST(DetectionCalls, RegionOriginIsAdded)
{
    cv::Mat page = simpleCard();
    vantrel::detect_test::Engine engine;
    MO_HANDLE h = engine.h;
    ASSERT_EQ(mo_dtstr_init(h, 2048, 16, 1, 1, 2), MO_OK);
    ASSERT_EQ(vantrel::detect_test::runSteps(h, page, cv::Rect(100, 560, 1200, 300), 20), MO_OK);
    MO_INT32 n = 0;
    ASSERT_EQ(mo_dtstr_get_num(h, &n), MO_OK);
    ASSERT_GE(n, 2);
    MO_INT32 p[8];
    ASSERT_EQ(mo_dtstr_get_point(h, 0, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]), MO_OK);
    EXPECT_NEAR(p[0], 120, 15);
    EXPECT_NEAR(p[5], 625, 20);
}

TEST(DetectionFuzz, RandomPagesRegionsAndParameters)
{
    std::mt19937 rng(12345);
    const int layouts[] = {256, 2048, 4096, 16384};
    const int directions[] = {16, 32, 64};
    const int colours[] = {1, 2, 4};
    const int scales[] = {1, 2, 4, 5};
    for (int round = 0; round < 40; ++round) {
        const int W = 64 + static_cast<int>(rng() % 700), H = 64 + static_cast<int>(rng() % 700);
        cv::Mat page(H, W, CV_8U);
        const int kind = static_cast<int>(rng() % 3);
        if (kind == 0)
            cv::randu(page, 0, 256);
        else {
            page.setTo(static_cast<int>(rng() % 256));
            for (int k = 0; k < 40; ++k) {
                const cv::Point a(static_cast<int>(rng() % W), static_cast<int>(rng() % H));
                const cv::Point b(a.x + static_cast<int>(rng() % 200), a.y + static_cast<int>(rng() % 60));
                cv::rectangle(page, a, b, cv::Scalar(static_cast<int>(rng() % 256)), kind == 1 ? cv::FILLED : 2);
            }
        }
        const int scale = scales[rng() % 4];
        const int rw = 64 + static_cast<int>(rng() % (W - 63)), rh = 64 + static_cast<int>(rng() % (H - 63));
        const int rx = static_cast<int>(rng() % (W - rw + 1)), ry = static_cast<int>(rng() % (H - rh + 1));
        const int layout = layouts[rng() % 4];

        vantrel::detect_test::Engine engine(W, H, scale);
        MO_HANDLE h = engine.h;
        ASSERT_FALSE(engine.work.empty());
        const int distortion = (layout == 2048 || layout == 16384) && rng() % 2 ? 1 : 2;
        ASSERT_EQ(mo_dtstr_init(h, layout, directions[rng() % 3], colours[rng() % 3], 1 + static_cast<int>(rng() % 2),
                                distortion),
                  MO_OK);
        std::vector<int> states;
        const int rc = vantrel::detect_test::runSteps(h, page, cv::Rect(rx, ry, rw, rh), 40, &states);
        EXPECT_LT(states.size(), 40u) << "round " << round;
        EXPECT_TRUE(rc == MO_OK || rc == MO_UNANALYZABLE || rc == MO_NG) << rc;
        MO_INT32 n = 0;
        if (mo_dtstr_get_num(h, &n) != MO_OK) continue;
        EXPECT_LE(n, 50);
        for (int i = 0; i < n; ++i) {
            MO_INT32 p[8];
            if (mo_dtstr_get_point(h, i, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]) != MO_OK) continue;
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(p[2 * k], 0);
                EXPECT_LT(p[2 * k], W);
                EXPECT_GE(p[2 * k + 1], 0);
                EXPECT_LT(p[2 * k + 1], H);
            }
        }
    }
}

TEST(DetectorMerge, ColourPassesMerge)
{
    // Strings as {x1, y1, x3, y3}; the merge keeps the judged colour's pass whole.
    auto str = [](int x1, int y1, int x3, int y3) {
        return MT_STRING{x1, y1, x3, y1, x3, y3, x1, y3, x3 - x1 + 1, y3 - y1 + 1, 0, 0, 0};
    };
    const struct {
        const char* name;
        int judged;
        MT_STRING second;
        int kept;  // strings after the merge
    } cases[] = {
        {"inside a first-pass string", 1, str(110, 105, 300, 140), 1},
        {"one corner inside", 1, str(450, 130, 700, 200), 2},
        {"ring around a first-pass string", 1, str(90, 90, 520, 160), 1},
        {"apart", 1, str(100, 400, 500, 450), 2},
        {"upper part of a ring", 1, str(90, 90, 520, 130), 1},
        {"lower part of a ring", 1, str(90, 131, 520, 160), 1},
        {"a fifth of its box over the first-pass string", 1, str(300, 60, 700, 130), 2},
        {"judged 2: the first pass is checked", 2, str(90, 90, 520, 160), 1},
        // a large light line whose counters and gaps made a small first-pass string stays
        {"enclosing a first-pass string that fills a twelfth of it", 1, str(50, 60, 780, 400), 2},
        {"enclosing a first-pass string that fills a fifth of it", 1, str(80, 80, 520, 300), 1},
    };
    for (const auto& c : cases) {
        Planes p(800, 600, 5);
        p.rec->colour_decide = 1;
        p.result.colour = c.judged;
        p.result.direction = 16;
        p.result.count = 1;
        p.result.str[0] = str(100, 100, 500, 150);
        p.result.count2 = 1;
        p.result.str2[0] = c.second;
        ASSERT_EQ(mt_result_marge(p.rec, &p.result), 0) << c.name;
        EXPECT_EQ(p.result.count, c.kept) << c.name;
        int colour2 = 0;
        for (int i = 0; i < p.result.count; ++i)
            colour2 += p.result.str[i].colour == 2;
        if (c.judged == 2) {
            // Judged 2, the first-pass string inside the second-pass one goes.
            EXPECT_EQ(colour2, 1) << c.name;
        }
    }
}

TEST(DetectorColour, JudgedByTheStrongerInk)
{
    for (int colour : {1, 2}) {
        cv::Mat page = blankPage(1600, 1000, colour == 1 ? 235 : 30);
        text(page, "Ken Sato", 600, 450, 1.2, 2, colour == 1 ? 25 : 230);
        text(page, "03-5555-0101", 600, 520, 1.0, 2, colour == 1 ? 25 : 230);
        const auto run = detect(page);
        ASSERT_EQ(run.status, MO_OK);
        ASSERT_GE(run.boxes.size(), 2u) << colour;
        for (const auto& b : run.boxes)
            EXPECT_EQ(b.colour, colour);
        EXPECT_EQ(run.direction, 16);
    }
}

namespace {

struct BoxPage {
    const char* font;
    vantrel::render::Direction direction;
    int width, height;
    struct Line {
        const char* text;
        int size;
        double x, y;
    };
    std::vector<Line> lines;
};

// Every line of the page lies inside its detected box along and across the line.
void expectLinesInsideTheirBoxes(const BoxPage& p)
{
    vantrel::render::FontSet fonts;
    vantrel::render::PageSpec sheet;
    sheet.width = p.width;
    sheet.height = p.height;
    for (const auto& l : p.lines) {
        vantrel::render::LineSpec line;
        line.text = l.text;
        line.font = p.font;
        line.pixelSize = l.size;
        line.direction = p.direction;
        line.position = {l.x, l.y};
        sheet.lines.push_back(line);
    }
    vantrel::render::Page page;
    std::string error;
    ASSERT_TRUE(vantrel::render::renderPage(sheet, fonts, &page, &error)) << error;
    const auto run = detect(page.image);
    ASSERT_EQ(run.status, MO_OK);
    const bool vertical = p.direction == vantrel::render::Direction::Vertical;
    ASSERT_EQ(run.direction, vertical ? 32 : 16);
    for (const auto& truth : page.lines) {
        SCOPED_TRACE(truth.text);
        const auto ink = vantrel::render::quadBounds(truth.box);
        const double cx = (ink.x0 + ink.x1) / 2, cy = (ink.y0 + ink.y1) / 2;
        const vantrel::detect_test::Box* found = nullptr;
        for (const auto& b : run.boxes) {
            const bool hit =
                vertical ? b.corners[0] <= cx && cx <= b.corners[2] && b.corners[1] <= ink.y1 && ink.y0 <= b.corners[5]
                         : b.corners[1] <= cy && cy <= b.corners[5] && b.corners[0] <= ink.x1 && ink.x0 <= b.corners[2];
            if (hit) found = &b;
        }
        ASSERT_NE(found, nullptr);
        // Ink edges lie half a pixel outside the first and last inked rows.
        EXPECT_LE(found->corners[1], std::lround(ink.y0 + 0.5));
        EXPECT_GE(found->corners[5], std::lround(ink.y1 - 0.5));
    }
}

}  // namespace

// Vertical lines: telephone lines whose last character is a kanji two keep the thin flat foot of
// the two and the first character's top inside their boxes; on a card whose name has a full-width
// space at the height where its address has the gap between two kanji ones, a blank band runs
// across the whole card, yet each line stays one string.
TEST(DetectionBoxes, VerticalStringsHoldTheirFirstAndLastStrokes)
{
    using vantrel::render::Direction;
    const BoxPage pages[] = {
        {"motoya-cedar",
         Direction::Vertical,
         1000,
         640,
         {{"株式会社ツバキシステムズ", 40, 860, 60},
          {"渡辺　葵", 64, 560, 60},
          {"電話　〇二二ー一二三ー一五七二", 22, 300, 60},
          {"電話　〇六ー一二三四ー八八二", 18, 200, 60},
          {"仙台市青葉区本町九ー四ー一九", 20, 100, 60}}},
        {"motoya-cedar",
         Direction::Vertical,
         960,
         1600,
         {{"有限会社サクラギ物産", 46, 820, 128},
          {"岡村　美咲", 96, 430, 560},
          {"〒四六〇ー四九九九　愛知県名古屋市中区栄五ー一一ー二一", 30, 227, 128},
          {"電話　〇五二ー一二三ー〇二一二", 30, 140, 128}}},
        // standing cards whose postal codes end in a lone kanji one or a two (the flat strokes
        // fall out of the labelled plane as specks)
        {"ipag",
         Direction::Vertical,
         960,
         1600,
         {{"株式会社ミドリ商事", 44, 830, 112},
          {"山田太郎", 88, 560, 640},
          {"〒九二〇ー三七五一", 28, 422, 112},
          {"福岡県福岡市博多区博多駅前三ー二ー一", 28, 349, 112},
          {"電話　〇四五ー二三一ー二一七二", 28, 262, 112}}},
        {"vlgothic",
         Direction::Vertical,
         960,
         1600,
         {{"株式会社ミドリ商事", 44, 830, 112},
          {"山田太郎", 88, 560, 640},
          {"〒七三〇ー六七八二", 28, 422, 112},
          {"〒九二〇ー三七五一", 28, 262, 112}}},
    };
    for (const BoxPage& p : pages)
        expectLinesInsideTheirBoxes(p);
}

// Latin cards in faces with thin ascender tops: the tops of l, k, @ and the capitals must lie
// inside the string's box.
TEST(DetectionBoxes, HorizontalStringsHoldTheTopsOfTallLetters)
{
    vantrel::render::FontSet fonts;
    for (const char* font : {"urw-gothic", "caladea"})
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(font) + " card " + std::to_string(seed));
            vantrel::render::Card card;
            std::string error;
            ASSERT_TRUE(vantrel::render::makeCard(vantrel::render::CardStyle::Latin, seed, 1600, 960, font, fonts,
                                                  &card, &error))
                << error;
            BoxPage p{font, vantrel::render::Direction::Horizontal, card.pageSpec.width, card.pageSpec.height, {}};
            for (const auto& l : card.pageSpec.lines)
                if (l.field == "E-MAIL" || l.field == "URL")
                    p.lines.push_back({l.text.c_str(), l.pixelSize, l.position.x, l.position.y});
            expectLinesInsideTheirBoxes(p);
        }
}
