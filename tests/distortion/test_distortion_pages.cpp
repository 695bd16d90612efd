// The correction on rendered card pages: turned pages get the affine kind,
// keystoned pages the projective kind; text inside every box comes out
// straight, pixels outside every box stay as they were.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "detect_run.h"
#include "mo_handle.h"
#include "render/card.h"

using namespace vantrel;
using namespace vantrel::detect_test;

namespace {

struct Outcome {
    int status = 0;
    int kind = -1;
    std::vector<cv::Rect> boxes;
};

// Detection in the drivers' configuration; the page is rewritten in place.
Outcome correct(cv::Mat &page)
{
    Outcome out;
    Engine engine(1920, 1920, 5);
    out.status = mo_dtstr_init(engine.h, 2048, 64, 4, 1, 1);
    if (out.status == MO_OK) out.status = runSteps(engine.h, page, cv::Rect(0, 0, page.cols, page.rows), 200);
    out.kind = mo_hb_result(engine.h)->correction;
    MO_INT32 n = 0;
    if (mo_dtstr_get_num(engine.h, &n) != MO_OK) n = 0;
    for (int i = 0; i < n; ++i) {
        MO_INT32 c[8];
        if (mo_dtstr_get_point(engine.h, i, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != MO_OK) continue;
        out.boxes.push_back(cv::Rect(c[0], c[1], c[2] - c[0] + 1, c[5] - c[1] + 1));
    }
    return out;
}

cv::Mat card_page(uint64_t seed, render::CardStyle style, const render::Degradation &d)
{
    static render::FontSet fonts;
    render::Card card;
    std::string error;
    EXPECT_TRUE(render::makeCard(style, seed, 1600, 1000, "", fonts, &card, &error)) << error;
    card.pageSpec.degradation = d;
    render::Page page;
    EXPECT_TRUE(render::renderPage(card.pageSpec, fonts, &page, &error)) << error;
    return page.image.clone();
}

// Mean ink row of columns [x0, x1) of a box; -1 without ink.
double ink_row(const cv::Mat &page, const cv::Rect &b, int x0, int x1)
{
    double sum = 0, n = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (page.at<uint8_t>(y, x) < 128) sum += y, n += 1;
    return n > 0 ? sum / n : -1;
}

// Difference of the ink rows of the left and right thirds of a box.
double tilt(const cv::Mat &page, const cv::Rect &b)
{
    const int third = b.width / 3;
    const double l = ink_row(page, b, b.x, b.x + third), r = ink_row(page, b, b.x + b.width - third, b.x + b.width);
    return l < 0 || r < 0 ? -1 : std::abs(l - r);
}

void expect_straight_and_untouched(const cv::Mat &before, const cv::Mat &after, const Outcome &o, const char *what)
{
    ASSERT_FALSE(o.boxes.empty()) << what;
    cv::Mat outside(before.size(), CV_8UC1, cv::Scalar(1));
    int measured = 0;
    for (const cv::Rect &b : o.boxes) {
        outside(b & cv::Rect(0, 0, before.cols, before.rows)).setTo(0);
        if (b.width < 4 * b.height) continue;  // short strings hardly show a tilt
        const double t = tilt(after, b);
        if (t < 0) continue;
        ++measured;
        EXPECT_LE(t, 0.2 * b.height) << what << " box " << b;
    }
    EXPECT_GT(measured, 2) << what;
    cv::Mat diff;
    cv::absdiff(before, after, diff);
    EXPECT_EQ(cv::countNonZero(diff.mul(outside)), 0) << what;
}

}  // namespace

// Turned pages get the affine kind, keystoned pages (lines meeting to one side) the projective kind.
TEST(DistortionPages, CorrectedPagesHaveStraightTextInsideTheBoxes)
{
    const struct {
        double rotation, keystone_side;
        int kind;
    } cases[] = {{2.0, 0, 1}, {4.0, 0, 1}, {6.0, 0, 1}, {-3.0, 0, 1}, {0, 0.1, 2}, {0, 0.2, 2}, {0, -0.2, 2}};
    for (const auto &c : cases) {
        render::Degradation d;
        d.rotation = c.rotation;
        d.keystoneSide = c.keystone_side;
        for (uint64_t seed : {12, 31}) {
            cv::Mat page = card_page(seed, render::CardStyle::Japanese, d);
            const cv::Mat before = page.clone();
            const Outcome o = correct(page);
            const std::string what = "turn " + std::to_string(c.rotation) + " keystone " +
                                     std::to_string(c.keystone_side) + " seed " + std::to_string(seed);
            ASSERT_EQ(o.status, MO_OK) << what;
            EXPECT_EQ(o.kind, c.kind) << what;
            expect_straight_and_untouched(before, page, o, what.c_str());
            if (c.kind != 1) continue;
            // The same boxes on the page before the rewrite show the turn.
            double was = 0, now = 0;
            for (const cv::Rect &b : o.boxes)
                if (b.width >= 4 * b.height && tilt(before, b) >= 0 && tilt(page, b) >= 0)
                    was += tilt(before, b), now += tilt(page, b);
            EXPECT_LT(now * 2, was) << what;
        }
    }
}

// Too few strings for a fit: no correction, and the page is not touched.
TEST(DistortionPages, FailedFitLeavesThePageAlone)
{
    cv::Mat page(1000, 1600, CV_8UC1, cv::Scalar(235));
    cv::putText(page, "Aiko", cv::Point(300, 400), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(20), 8);
    cv::putText(page, "Tanaka", cv::Point(300, 600), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(20), 8);
    cv::Mat turned;
    cv::warpAffine(page, turned, cv::getRotationMatrix2D(cv::Point2f(800, 500), 4.0, 1.0), page.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(235));
    const cv::Mat before = turned.clone();
    const Outcome o = correct(turned);
    EXPECT_EQ(o.status, MO_OK);
    EXPECT_EQ(o.kind, 0);
    EXPECT_FALSE(o.boxes.empty());
    EXPECT_EQ(cv::norm(turned, before, cv::NORM_INF), 0.0);
}
