// Distortion correction: line and angle votes, extreme lines, apex points,
// the two mappings, corrected reductions and the clamped rewrite of boxes.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mt_distortion.h"

namespace {

// Shared work area sized as the detector asks for a page.
struct Work {
    std::vector<uint8_t> bytes;
    MT_WORK *rec = nullptr;
    int32_t *lines = nullptr, *angles = nullptr;
    Work(int32_t W, int32_t H, int32_t s)
    {
        int32_t need = 0, rs = 0;
        EXPECT_EQ(mt_get_size(W, H, &need, &rs, s), 0);
        bytes.assign(need, 0);
        EXPECT_EQ(mt_correct_alloc(&rec, bytes.data(), W, H, s), 0);
        EXPECT_EQ(mt_correct_tables(bytes.data(), W, H, s, &lines, &angles), 0);
        rec->page_w = W, rec->page_h = H, rec->scale = s;
        rec->region_x = rec->region_y = 0, rec->region_w = W, rec->region_h = H;
        rec->plane_w = W / s, rec->plane_h = H / s;
    }
    // Components along lines through (sw / 2, row) with slope dy/dx (image rows per column).
    void lines_of_components(const std::vector<std::pair<double, double>> &row_slope, int32_t per_line, int32_t height)
    {
        MT_COMPONENT *c = mt_comps(rec);
        int32_t id = 0;
        const int32_t sw = rec->plane_w;
        for (auto [row, slope] : row_slope)
            for (int32_t k = 0; k < per_line; ++k) {
                const int32_t cx = 15 + k * (sw - 30) / (per_line - 1);
                ++id;
                std::memset(&c[id], 0, sizeof(MT_COMPONENT));
                c[id].cx = static_cast<int16_t>(cx);
                c[id].cy = static_cast<int16_t>(std::lround(row + slope * (cx - sw / 2)));
                c[id].height = static_cast<int16_t>(height);
                c[id].width = 4;
                c[id].state = 1;
                c[id].id = static_cast<int16_t>(id);
            }
        rec->comp_count = id;
    }
};

int32_t fit(Work &w, int32_t *angle, int32_t *distance)
{
    int16_t rc = mt_correct_HoughAB(w.rec, w.lines);
    if (rc != 0) return rc;
    rc = mt_correct_HoughRT(w.lines, w.angles, angle, distance);
    if (rc != 0) return rc;
    return mt_correct_ABpeak(w.lines, *angle, *distance, w.rec->plane_w, w.rec->plane_h, w.rec);
}

// A page of text-like lines: rows of dark blobs, one line per entry (centre row, height).
cv::Mat card(int32_t W, int32_t H, const std::vector<std::pair<int32_t, int32_t>> &lines)
{
    cv::Mat page(H, W, CV_8UC1, cv::Scalar(235));
    for (auto [row, height] : lines)
        for (int32_t x = 80; x + height * 6 / 10 < W - 80; x += height * 8 / 10)
            cv::rectangle(page, cv::Rect(x, row - height / 2, height * 6 / 10, height), cv::Scalar(30), cv::FILLED);
    return page;
}

cv::Mat turned(const cv::Mat &page, double degrees)
{
    cv::Mat out;
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(page.cols / 2.0f, page.rows / 2.0f), degrees, 1.0);
    cv::warpAffine(page, out, m, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(235));
    return out;
}

// Mean ink row of the columns [x0, x1) inside rows [y0, y1).
double ink_row(const cv::Mat &page, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    double sum = 0, n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (page.at<uint8_t>(y, x) < 128) sum += y, n += 1;
    return n > 0 ? sum / n : -1;
}

MT_STRING box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour = 1)
{
    MT_STRING s{};
    s.x1 = s.x4 = x;
    s.x2 = s.x3 = x + w - 1;
    s.y1 = s.y2 = y;
    s.y3 = s.y4 = y + h - 1;
    s.width = w, s.height = h, s.colour = colour;
    return s;
}

// Runs the rewrite states to the end; returns the number of calls.
template <typename F>
int rewrite_all(F step, uint16_t *state)
{
    *state = 0x700;
    int calls = 0;
    while (*state != 0x900 && calls < 50) {
        EXPECT_EQ(step(), 0);
        ++calls;
    }
    return calls;
}

}  // namespace

TEST(DistortionFit, ParallelLinesGiveOneSlopeForBothExtremes)
{
    Work w(1600, 1000, 5);       // plane 320 x 200
    const double slope = -0.07;  // rising to the right
    w.lines_of_components({{40, slope}, {60, slope}, {80, slope}, {100, slope}, {120, slope}, {140, slope}}, 25, 8);
    int32_t angle = 0, distance = 0;
    ASSERT_EQ(fit(w, &angle, &distance), 0);
    EXPECT_EQ(angle, 180);
    EXPECT_EQ(w.rec->affine[0], 7000);
    EXPECT_EQ(w.rec->affine[2], 7000);
    EXPECT_NEAR(w.rec->affine[1], 60000, 1000);   // top line 60 rows above the centre
    EXPECT_NEAR(w.rec->affine[3], -40000, 1000);  // bottom line 40 rows below
}

TEST(DistortionFit, ConvergingLinesGiveDifferentSlopes)
{
    Work w(1600, 1000, 5);
    // Lines meeting far to the right: the slope changes with the row.
    std::vector<std::pair<double, double>> rows;
    for (int i = 0; i < 6; ++i) {
        const double row = 40 + 20 * i;
        rows.push_back({row, (row - 90) * 0.0006});
    }
    w.lines_of_components(rows, 25, 8);
    int32_t angle = 0, distance = 0;
    ASSERT_EQ(fit(w, &angle, &distance), 0);
    EXPECT_NE(angle, 180);
    // Top line rises to the right (slope 0.03), bottom line falls (-0.03).
    EXPECT_NEAR(w.rec->affine[0], 3000, 1000);
    EXPECT_NEAR(w.rec->affine[2], -3000, 1000);
    EXPECT_NEAR(w.rec->affine[1], 60000, 2000);
    EXPECT_NEAR(w.rec->affine[3], -40000, 2000);
}

TEST(DistortionFit, TooFewStrongCellsFindNothing)
{
    Work w(1600, 1000, 5);
    w.lines_of_components({{100, 0.0}}, 5, 8);
    EXPECT_EQ(mt_correct_HoughAB(w.rec, w.lines), -10501);
    w.rec->comp_count = 0;
    int32_t h = 0;
    EXPECT_EQ(mt_correct_avgheight(w.rec, &h), -10301);
    EXPECT_EQ(mt_correct_HoughAB(nullptr, w.lines), -10400);
    int32_t a = 0, d = 0;
    std::fill(w.lines, w.lines + MT_LINE_ROWS * MT_LINE_SLOPES, 0);
    EXPECT_EQ(mt_correct_HoughRT(w.lines, w.angles, &a, &d), -10501);
    EXPECT_EQ(mt_correct_ABpeak(w.lines, 180, 0, 320, 200, w.rec), -10601);
    EXPECT_EQ(mt_correct_ABpeak(w.lines, 170, 0, 320, 200, w.rec), -10600);
    EXPECT_EQ(mt_correct_ABpeak(w.lines, 180, 5, 320, 200, w.rec), -10601);  // no vote on the line
}

TEST(DistortionFit, MeanHeightAndApexPoints)
{
    Work w(1600, 1000, 5);
    w.lines_of_components({{50, 0.0}, {150, 0.0}}, 3, 7);
    mt_comps(w.rec)[1].height = 10;  // (10 + 5 x 7 + 3) / 6 = 8
    int32_t m = 0;
    ASSERT_EQ(mt_correct_avgheight(w.rec, &m), 0);
    EXPECT_EQ(m, 8);
    w.rec->affine[0] = 5000, w.rec->affine[1] = 50000, w.rec->affine[2] = -5000, w.rec->affine[3] = -50000;
    ASSERT_EQ(mt_correct_apex4(320, 200, 8, w.rec), 0);
    // hw 160, hh 100: top line at the left edge is 50 - 8 = 42 up, at the right 50 + 7.95 up.
    const int32_t want[8] = {0,    5 * (100 - 42 - 8),
                             1599, 5 * (100 - 58 - 8),
                             1599, 5 * (100 + 8 - (-50000 - 8000 + 500) / 1000),
                             0,    5 * (100 + 8 - (-50000 + 8050 + 500) / 1000)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w.rec->apex[i], want[i]) << i;
}

TEST(DistortionMap, AffineTurnFromTheTopSlope)
{
    const int32_t affine[4] = {5000, 60000, 5000, -40000};
    MT_AFFINE_MAP map;
    ASSERT_EQ(mt_affine_map(affine, 1000, 5, &map), 0);
    EXPECT_EQ(map.C, 1023);
    EXPECT_EQ(map.S, -50);
    EXPECT_EQ(map.half_w, 500);
    EXPECT_EQ(map.c, 250);
    const int32_t flat[4] = {0, 60000, 0, -40000};
    EXPECT_EQ(mt_affine_map(flat, 1000, 5, &map), -411);
}

TEST(DistortionMap, RectangleApexIsNearlyTheIdentity)
{
    const int32_t apex[8] = {0, 100, 999, 100, 999, 400, 0, 400};
    MT_PROJ_MAP map;
    ASSERT_EQ(mt_proj_map(apex, 1000, &map), 0);
    for (int32_t x : {0, 1, 250, 500, 998, 999})
        for (int32_t y : {100, 250, 400}) {
            int64_t X, Y;
            ASSERT_TRUE(mt_proj_sample(&map, x, y, &X, &Y));
            EXPECT_NEAR(X / 4.0, x, 1.0);
            EXPECT_NEAR(Y / 4.0, y, 1.0);
        }
    const int32_t crossed[8] = {0, 300, 999, 100, 999, 400, 0, 200};
    EXPECT_EQ(mt_proj_map(crossed, 1000, &map), -420);
    const int32_t off_edge[8] = {1, 100, 999, 100, 999, 400, 0, 400};
    EXPECT_EQ(mt_proj_map(off_edge, 1000, &map), -420);
}

// A turned line of text comes out straight inside its box; nothing outside the boxes changes.
TEST(DistortionRewrite, AffineStraightensTurnedText)
{
    for (double degrees : {2.0, 4.0, 6.0}) {
        const int32_t W = 1000, H = 600, s = 5;
        cv::Mat page = turned(card(W, H, {{200, 30}, {300, 30}, {400, 30}}), degrees);
        const cv::Mat before = page.clone();
        const int32_t index = static_cast<int32_t>(std::lround(std::tan(degrees * M_PI / 180) / 0.005));
        const int32_t affine[4] = {500 * index, 100000, 500 * index, -100000};
        Work w(W, H, s);
        const std::vector<MT_STRING> strings = {box(60, 120, 880, 130), box(60, 350, 880, 130)};
        uint16_t state = 0;
        const int calls = rewrite_all(
            [&] {
                return mt_string_rect_affine(page.data, W, H, w.bytes.data(), affine, strings.data(), 2, s, &state);
            },
            &state);
        EXPECT_EQ(calls, 1);
        for (const MT_STRING &b : strings) {
            const int32_t third = b.width / 3;
            // Rows of the line nearest the box's middle.
            const double left = ink_row(page, b.x1, b.x1 + third, b.y1, b.y1 + b.height);
            const double right = ink_row(page, b.x1 + 2 * third, b.x1 + b.width, b.y1, b.y1 + b.height);
            const double was_left = ink_row(before, b.x1, b.x1 + third, b.y1, b.y1 + b.height);
            const double was_right = ink_row(before, b.x1 + 2 * third, b.x1 + b.width, b.y1, b.y1 + b.height);
            ASSERT_GT(left, 0);
            ASSERT_GT(right, 0);
            EXPECT_LE(std::abs(left - right), 0.2 * 30) << degrees;
            EXPECT_GT(std::abs(was_left - was_right), 0.5 * 2 * third * std::tan(degrees * M_PI / 180)) << degrees;
        }
        cv::Mat outside(H, W, CV_8UC1, cv::Scalar(1));
        for (const MT_STRING &b : strings)
            outside(cv::Rect(b.x1, b.y1, b.width, b.height)).setTo(0);
        cv::Mat diff;
        cv::absdiff(page, before, diff);
        EXPECT_EQ(cv::countNonZero(diff.mul(outside)), 0);
    }
}

TEST(DistortionRewrite, ProjectiveStraightensKeystonedText)
{
    const int32_t W = 1000, H = 600;
    const cv::Mat flat = card(W, H, {{200, 30}, {300, 30}, {400, 30}});
    // The band between rows 150 and 450 seen with its right side shrunk.
    const int32_t apex[8] = {0, 150, W - 1, 200, W - 1, 400, 0, 450};
    std::vector<cv::Point2f> from = {{0, 150}, {float(W - 1), 150}, {float(W - 1), 450}, {0, 450}};
    std::vector<cv::Point2f> to = {{0, 150}, {float(W - 1), 200}, {float(W - 1), 400}, {0, 450}};
    cv::Mat page;
    cv::warpPerspective(flat, page, cv::getPerspectiveTransform(from, to), flat.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(235));
    const cv::Mat before = page.clone();
    Work w(W, H, 5);
    const std::vector<MT_STRING> strings = {box(100, 170, 800, 60), box(100, 270, 800, 60), box(100, 370, 800, 60)};
    uint16_t state = 0;
    rewrite_all(
        [&] { return mt_string_rect_projtrans(page.data, W, H, w.bytes.data(), apex, strings.data(), 3, 5, &state); },
        &state);
    for (const MT_STRING &b : strings) {
        const int32_t third = b.width / 3;
        const double left = ink_row(page, b.x1, b.x1 + third, b.y1, b.y1 + b.height);
        const double right = ink_row(page, b.x1 + 2 * third, b.x1 + b.width, b.y1, b.y1 + b.height);
        ASSERT_GT(left, 0);
        ASSERT_GT(right, 0);
        EXPECT_LE(std::abs(left - right), 0.2 * 30);
    }
    // The middle row of the band was straight already; the outer lines were not.
    EXPECT_GT(std::abs(ink_row(before, 100, 366, 170, 230) - ink_row(before, 633, 900, 170, 230)), 8.0);
}

// 23 strings take three calls: 0..9, 10..19, then 20..22 and the copy back.
TEST(DistortionRewrite, BatchesOfTenAndCopyBack)
{
    const int32_t W = 640, H = 480;
    cv::Mat page = turned(card(W, H, {{240, 24}}), 3.0);
    const cv::Mat start = page.clone();
    Work w(W, H, 4);
    std::vector<MT_STRING> strings;
    for (int i = 0; i < 23; ++i)
        strings.push_back(box(10 + 25 * i, 100 + 10 * (i % 5), 24, 200));
    const int32_t affine[4] = {10000, 50000, 10000, -50000};
    uint16_t state = 0x700;
    const uint16_t want[3] = {0x800, 0x800, 0x900};
    for (int call = 0; call < 3; ++call) {
        ASSERT_EQ(mt_string_rect_affine(page.data, W, H, w.bytes.data(), affine, strings.data(), 23, 4, &state), 0);
        EXPECT_EQ(state, want[call]) << call;
        if (call < 2) {
            EXPECT_EQ(cv::norm(page, start, cv::NORM_INF), 0.0) << call;
        }
    }
    EXPECT_GT(cv::norm(page, start, cv::NORM_INF), 0.0);
    state = 0x900;
    EXPECT_EQ(mt_string_rect_affine(page.data, W, H, w.bytes.data(), affine, strings.data(), 23, 4, &state), -10900);
}

// Boxes reaching past the page are cut to it; samples outside the page take the fill.
TEST(DistortionRewrite, BoxesAndSamplesStayInsideThePage)
{
    const int32_t W = 320, H = 240;
    cv::Mat page(H, W, CV_8UC1, cv::Scalar(100));
    const cv::Mat start = page.clone();
    Work w(W, H, 2);
    const std::vector<MT_STRING> strings = {box(-40, -30, 100, 80, 1), box(W - 50, H - 40, 400, 300, 2)};
    // A steep turn about row 600 reads above the page at the top-left corner,
    // one about row 0 reads past the right edge at the bottom-right corner.
    const int32_t about_600[4] = {40000, 300000, 40000, -300000};
    const int32_t about_0[4] = {40000, 300000, 40000, 300000};
    uint16_t state = 0;
    rewrite_all(
        [&] { return mt_string_rect_affine(page.data, W, H, w.bytes.data(), about_600, strings.data(), 1, 2, &state); },
        &state);
    EXPECT_EQ(page.at<uint8_t>(0, 0), 255);  // colour 1 fill
    rewrite_all(
        [&] { return mt_string_rect_affine(page.data, W, H, w.bytes.data(), about_0, &strings[1], 1, 2, &state); },
        &state);
    EXPECT_EQ(page.at<uint8_t>(H - 1, W - 1), 0);  // colour 2 fill
    EXPECT_EQ(page.at<uint8_t>(120, 160), 100);    // outside both boxes
    EXPECT_EQ(page.at<uint8_t>(60, 0), 100);
    const int32_t apex[8] = {0, -500, W - 1, -400, W - 1, 900, 0, 800};
    state = 0;
    rewrite_all(
        [&] { return mt_string_rect_projtrans(page.data, W, H, w.bytes.data(), apex, strings.data(), 2, 2, &state); },
        &state);
    EXPECT_EQ(page.at<uint8_t>(120, 160), 100);
}

TEST(DistortionRewrite, RefusesBadArguments)
{
    const int32_t W = 320, H = 240;
    std::vector<uint8_t> page(W * H, 50);
    Work w(W, H, 2);
    MT_STRING one = box(10, 10, 50, 20);
    const int32_t flat[4] = {0, 100000, 0, -100000};
    const int32_t turn[4] = {5000, 100000, 5000, -100000};
    uint16_t state = 0x700;
    EXPECT_EQ(mt_string_rect_affine(page.data(), W, H, w.bytes.data(), flat, &one, 1, 2, &state), -10901);
    EXPECT_EQ(mt_string_rect_affine(page.data(), W, H, w.bytes.data(), turn, &one, 201, 2, &state), -10900);
    EXPECT_EQ(mt_string_rect_affine(page.data(), 31, H, w.bytes.data(), turn, &one, 1, 2, &state), -10900);
    EXPECT_EQ(mt_string_rect_affine(page.data(), W, H, w.bytes.data(), turn, &one, 1, 3, &state), -10900);
    state = 0x300;
    EXPECT_EQ(mt_string_rect_affine(page.data(), W, H, w.bytes.data(), turn, &one, 1, 2, &state), -10900);
    const int32_t bad_apex[8] = {0, 100, W - 1, 100, W - 1, 50, 0, 200};
    state = 0x700;
    EXPECT_EQ(mt_string_rect_projtrans(page.data(), W, H, w.bytes.data(), bad_apex, &one, 1, 2, &state), -10800);
    EXPECT_EQ(state, 0x700);
}

TEST(DistortionReduce, CorrectedReductionsFillOutsideThePage)
{
    const int32_t W = 400, H = 300, s = 2;
    cv::Mat page(H, W, CV_8UC1, cv::Scalar(90));
    Work w(W, H, s);
    const int16_t *out = mt_plane(w.rec, w.rec->p1_reduced);
    const int32_t pw = w.rec->plane_w;
    // The left edge of this band lies above the page: the left columns read outside it and fill,
    // the right column reads inside.
    const int32_t apex[8] = {0, -300, W - 1, 0, W - 1, H - 1, 0, 0};
    std::memcpy(w.rec->apex, apex, sizeof apex);
    ASSERT_EQ(mt_resize_projtrans(page.data, w.rec, 1), 0);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[pw - 1], 90);
    ASSERT_EQ(mt_resize_projtrans(page.data, w.rec, 2), 0);
    EXPECT_EQ(out[0], 0);
    const int32_t affine[4] = {30000, 100000, 30000, -100000};
    std::memcpy(w.rec->affine, affine, sizeof affine);
    ASSERT_EQ(mt_resize_affine(page.data, w.rec, 1), 0);
    EXPECT_EQ(out[pw - 1], 255);  // the top-right corner samples above the page
    EXPECT_EQ(out[(w.rec->plane_h / 2) * pw + pw / 2], 90);
    w.rec->affine[0] = 0;
    EXPECT_EQ(mt_resize_affine(page.data, w.rec, 1), -411);
    EXPECT_EQ(mt_resize_affine(page.data, w.rec, 3), -410);
    w.rec->apex[0] = 5;
    EXPECT_EQ(mt_resize_projtrans(page.data, w.rec, 1), -420);
}
