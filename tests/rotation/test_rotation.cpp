// Rotation job: page bytes against OpenCV, round trips, corner, box and
// orientation-code maps, and refusals that leave the page as it was.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "mo_api.h"
#include "mo_handle.h"
#include "mo_rotate.h"

namespace {

struct Engine {
    std::vector<uint8_t> block;
    std::vector<uint8_t> work;
    MO_HANDLE h = nullptr;

    explicit Engine(int32_t max_w = 1920, int32_t max_h = 1920)
    {
        MO_INT32 size = 0;
        EXPECT_EQ(mo_get_handle_size(&size), MO_OK);
        block.assign(size, 0xAB);
        h = reinterpret_cast<MO_HANDLE>(block.data());
        EXPECT_EQ(mo_create_handle(h, size), MO_OK);
        MO_UINT32 need = 0;
        EXPECT_EQ(mo_get_memory_size(h, &need, max_w, max_h, 5), MO_OK);
        work.assign(need, 0xCD);
        EXPECT_EQ(mo_set_handle(h, work.data(), need), MO_OK);
    }
    PVS_HANDLE *pvs() { return mo_hb_pvs(h); }
    MT_RESULT *result() { return mo_hb_result(h); }

    // Pretends detection ran and found these strings.
    void detected(int32_t W, int32_t H, int32_t direction, const std::vector<MT_STRING> &strings)
    {
        h->dt_started = 1;
        MT_RESULT *r = result();
        r->mode = MT_RESULT_MODE_STARTED;
        r->page_width = r->region_width = W;
        r->page_height = r->region_height = H;
        r->direction = direction;
        r->count = static_cast<int32_t>(strings.size());
        for (size_t i = 0; i < strings.size(); ++i)
            r->str[i] = strings[i];
    }
};

std::vector<uint8_t> random_page(int32_t w, int32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> page(static_cast<size_t>(w) * h);
    for (auto &b : page)
        b = static_cast<uint8_t>(rng());
    return page;
}

// Runs a whole job; returns the number of step calls, or -status of a failing step.
int run(Engine &e, std::vector<uint8_t> &page, int32_t &w, int32_t &h, int32_t type)
{
    std::vector<uint8_t> buffer(page.size());
    EXPECT_EQ(mo_rotate_init(e.h), MO_OK);
    int calls = 0;
    for (int guard = 0; guard < 100; ++guard) {
        MO_INT32 busy = 0;
        EXPECT_EQ(mo_get_rotate_status(e.h, &busy), MO_OK);
        if (!busy) break;
        MO_INT32 rc = mo_rotate_input_image_sub(e.h, page.data(), &w, &h, type, buffer.data());
        if (rc != MO_OK) return rc;
        ++calls;
    }
    return calls;
}

cv::Mat as_mat(std::vector<uint8_t> &page, int32_t w, int32_t h)
{
    return cv::Mat(h, w, CV_8UC1, page.data());
}

MT_STRING box(int32_t x, int32_t y, int32_t w, int32_t h)
{
    MT_STRING s{};
    s.x1 = s.x4 = x;
    s.x2 = s.x3 = x + w - 1;
    s.y1 = s.y2 = y;
    s.y3 = s.y4 = y + h - 1;
    s.width = w;
    s.height = h;
    s.colour = 1;
    return s;
}

// Bounding box of the non-zero pixels: x, y, w, h.
std::array<int32_t, 4> ink_box(const cv::Mat &m)
{
    cv::Rect r = cv::boundingRect(m);
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

struct TurnCase {
    int32_t w, h, type, calls;
    int cv_code;
};

void PrintTo(const TurnCase &c, std::ostream *os)
{
    *os << c.w << "x" << c.h << "_type" << c.type;
}

class RotationBytes : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotationBytes, PageEqualsOpenCvRotation)
{
    const TurnCase c = GetParam();
    Engine e;
    auto page = random_page(c.w, c.h, 7u + c.type);
    cv::Mat expected;
    cv::rotate(as_mat(page, c.w, c.h), expected, c.cv_code);
    int32_t w = c.w, h = c.h;
    EXPECT_EQ(run(e, page, w, h, c.type), c.calls);
    ASSERT_EQ(w, expected.cols);
    ASSERT_EQ(h, expected.rows);
    EXPECT_EQ(cv::norm(as_mat(page, w, h), expected, cv::NORM_INF), 0.0);
    if (c.type != MO_ROTATE_HALF) {
        EXPECT_EQ(e.h->max_width, 1920);
        EXPECT_EQ(e.h->max_height, 1920);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTurns, RotationBytes,
                         ::testing::Values(TurnCase{100, 64, MO_ROTATE_CW, 2, cv::ROTATE_90_CLOCKWISE},
                                           TurnCase{100, 64, MO_ROTATE_CCW, 2, cv::ROTATE_90_COUNTERCLOCKWISE},
                                           TurnCase{100, 64, MO_ROTATE_HALF, 2, cv::ROTATE_180},
                                           TurnCase{251, 131, MO_ROTATE_CW, 4, cv::ROTATE_90_CLOCKWISE},
                                           TurnCase{251, 131, MO_ROTATE_CCW, 4, cv::ROTATE_90_COUNTERCLOCKWISE},
                                           TurnCase{251, 131, MO_ROTATE_HALF, 3, cv::ROTATE_180},
                                           TurnCase{1600, 1000, MO_ROTATE_CW, 17, cv::ROTATE_90_CLOCKWISE},
                                           TurnCase{1600, 1000, MO_ROTATE_CCW, 17, cv::ROTATE_90_COUNTERCLOCKWISE},
                                           TurnCase{1600, 1000, MO_ROTATE_HALF, 9, cv::ROTATE_180},
                                           TurnCase{1920, 1920, MO_ROTATE_HALF, 11, cv::ROTATE_180},
                                           TurnCase{65, 1920, MO_ROTATE_CW, 2, cv::ROTATE_90_CLOCKWISE}));

TEST(Rotation, QuarterTurnExchangesMaximumSize)
{
    Engine e(1000, 1600);
    auto page = random_page(1000, 1600, 3);
    int32_t w = 1000, h = 1600;
    EXPECT_EQ(run(e, page, w, h, MO_ROTATE_CW), 11);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1000);
    EXPECT_EQ(e.h->max_width, 1600);
    EXPECT_EQ(e.h->max_height, 1000);
}

TEST(Rotation, OldBottomLeftBecomesTopLeft)
{
    Engine e;
    std::vector<uint8_t> page(100 * 64, 0);
    page[63 * 100 + 0] = 200;
    int32_t w = 100, h = 64;
    EXPECT_EQ(run(e, page, w, h, MO_ROTATE_CW), 2);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(page[0], 200);
}

struct TripCase {
    int32_t first, second;
};

void PrintTo(const TripCase &c, std::ostream *os)
{
    *os << "type" << c.first << "_then" << c.second;
}

class RotationRoundTrip : public ::testing::TestWithParam<TripCase> {};

TEST_P(RotationRoundTrip, GivesBackTheStart)
{
    const TripCase c = GetParam();
    Engine e;
    const int32_t W = 317, H = 205;
    auto page = random_page(W, H, 11);
    const auto start = page;
    const std::vector<MT_STRING> strings = {box(10, 20, 120, 30), box(200, 150, 100, 40), box(0, 0, 317, 205)};
    e.detected(W, H, 16, strings);
    e.pvs()->jobs.orient_first = 2;
    e.pvs()->jobs.orient_second = 3;
    int32_t w = W, h = H;
    ASSERT_GT(run(e, page, w, h, c.first), 0);
    ASSERT_GT(run(e, page, w, h, c.second), 0);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(page, start);
    const MT_RESULT *r = e.result();
    EXPECT_EQ(r->page_width, W);
    EXPECT_EQ(r->page_height, H);
    EXPECT_EQ(r->direction, 16);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(std::memcmp(&r->str[i], &strings[i], sizeof(MT_STRING)), 0) << "string " << i;
    EXPECT_EQ(e.pvs()->jobs.orient_first, 2);
    EXPECT_EQ(e.pvs()->jobs.orient_second, 3);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RotationRoundTrip,
                         ::testing::Values(TripCase{MO_ROTATE_CCW, MO_ROTATE_CW}, TripCase{MO_ROTATE_CW, MO_ROTATE_CCW},
                                           TripCase{MO_ROTATE_HALF, MO_ROTATE_HALF}));

struct CornerCase {
    int32_t type;
    int cv_code;
};

void PrintTo(const CornerCase &c, std::ostream *os)
{
    *os << "type" << c.type;
}

class RotationCorners : public ::testing::TestWithParam<CornerCase> {};

// Each mapped box is the box of the same ink after OpenCV turns the page.
TEST_P(RotationCorners, MappedBoxesMatchTheTurnedInk)
{
    const CornerCase c = GetParam();
    Engine e;
    const int32_t W = 400, H = 240;
    const std::vector<MT_STRING> strings = {box(10, 20, 120, 30), box(250, 180, 149, 59), box(0, 0, 64, 64)};
    e.detected(W, H, 32, strings);
    ASSERT_EQ(mo_ocr_all_init(e.h, 0), MO_OK);
    PVS_STRING *post = pvs_post_list(e.pvs());
    ASSERT_NE(post, nullptr);
    for (size_t i = 0; i < strings.size(); ++i) {
        post[i].string_index = static_cast<int32_t>(i);
        post[i].box_x = strings[i].x1, post[i].box_y = strings[i].y1;
        post[i].box_width = strings[i].width, post[i].box_height = strings[i].height;
    }
    std::vector<uint8_t> page(static_cast<size_t>(W) * H, 0);
    int32_t w = W, h = H;
    ASSERT_GT(run(e, page, w, h, c.type), 0);
    const MT_RESULT *r = e.result();
    EXPECT_EQ(r->direction, c.type == MO_ROTATE_HALF ? 32 : 16);
    EXPECT_EQ(e.h->direction, c.type == MO_ROTATE_HALF ? e.h->direction : 16);
    EXPECT_EQ(r->page_width, w);
    EXPECT_EQ(r->page_height, h);
    for (size_t i = 0; i < strings.size(); ++i) {
        cv::Mat mask = cv::Mat::zeros(H, W, CV_8UC1), turned;
        cv::rectangle(mask, cv::Rect(strings[i].x1, strings[i].y1, strings[i].width, strings[i].height), 255,
                      cv::FILLED);
        cv::rotate(mask, turned, c.cv_code);
        const auto want = ink_box(turned);
        const MT_STRING &s = r->str[i];
        EXPECT_EQ(s.x1, want[0]) << i;
        EXPECT_EQ(s.y1, want[1]) << i;
        EXPECT_EQ(s.x2, want[0] + want[2] - 1) << i;
        EXPECT_EQ(s.y2, want[1]) << i;
        EXPECT_EQ(s.x3, want[0] + want[2] - 1) << i;
        EXPECT_EQ(s.y3, want[1] + want[3] - 1) << i;
        EXPECT_EQ(s.x4, want[0]) << i;
        EXPECT_EQ(s.y4, want[1] + want[3] - 1) << i;
        EXPECT_EQ(s.width, want[2]) << i;
        EXPECT_EQ(s.height, want[3]) << i;
        EXPECT_EQ(post[i].box_x, want[0]) << i;
        EXPECT_EQ(post[i].box_y, want[1]) << i;
        EXPECT_EQ(post[i].box_width, want[2]) << i;
        EXPECT_EQ(post[i].box_height, want[3]) << i;
    }
    EXPECT_EQ(post[strings.size()].string_index, -1);
}

INSTANTIATE_TEST_SUITE_P(AllTurns, RotationCorners,
                         ::testing::Values(CornerCase{MO_ROTATE_CW, cv::ROTATE_90_CLOCKWISE},
                                           CornerCase{MO_ROTATE_CCW, cv::ROTATE_90_COUNTERCLOCKWISE},
                                           CornerCase{MO_ROTATE_HALF, cv::ROTATE_180}));

TEST(Rotation, OrientationCodesFollowTheTable)
{
    // {before, after clockwise, after counter-clockwise, after half}
    const int32_t first[4][4] = {{0, 2, 1, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 1, 2, 0}};
    const int32_t second[4][4] = {{0, 2, 3, 1}, {1, 3, 2, 0}, {2, 1, 0, 3}, {3, 0, 1, 2}};
    const int32_t types[3] = {MO_ROTATE_CW, MO_ROTATE_CCW, MO_ROTATE_HALF};
    for (int32_t code = 0; code < 4; ++code)
        for (int32_t t = 0; t < 3; ++t) {
            Engine e;
            e.detected(128, 96, 16, {box(1, 2, 30, 10)});
            e.pvs()->jobs.orient_first = first[code][0];
            e.pvs()->jobs.orient_second = second[code][0];
            auto page = random_page(128, 96, 5);
            int32_t w = 128, h = 96;
            ASSERT_GT(run(e, page, w, h, types[t]), 0);
            EXPECT_EQ(e.pvs()->jobs.orient_first, first[code][t + 1]) << code << " type " << types[t];
            EXPECT_EQ(e.pvs()->jobs.orient_second, second[code][t + 1]) << code << " type " << types[t];
        }
    EXPECT_EQ(mo_rotate_first_code(9, MO_ROTATE_CW), 2);
    EXPECT_EQ(mo_rotate_second_code(-1, MO_ROTATE_HALF), 1);
}

TEST(Rotation, WithoutDetectionOnlyThePageAndPostBoxesTurn)
{
    Engine e;
    e.result()->direction = 64;
    e.pvs()->jobs.orient_first = 1;
    auto page = random_page(128, 96, 9);
    int32_t w = 128, h = 96;
    EXPECT_EQ(run(e, page, w, h, MO_ROTATE_CCW), 3);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(e.result()->direction, 64);
    EXPECT_EQ(e.pvs()->jobs.orient_first, 1);
}

TEST(Rotation, TypeZeroTurnsNothing)
{
    Engine e;
    auto page = random_page(128, 96, 1);
    const auto start = page;
    int32_t w = 128, h = 96;
    EXPECT_EQ(run(e, page, w, h, 0), 1);
    EXPECT_EQ(page, start);
    EXPECT_EQ(w, 128);
}

// A refused step ends the job and leaves the page and sizes as they were.
struct Refusal {
    const char *name;
    int32_t type;
    int steps_before;  // good steps before the bad one
    int32_t bad_w, bad_h, bad_type;
    bool null_page, null_buffer;
    MO_INT32 status;
};

void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

class RotationRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(RotationRefusals, LeaveThePage)
{
    const Refusal c = GetParam();
    Engine e(1000, 1000);
    const int32_t W = 640, H = 300;
    auto page = random_page(W, H, 21);
    const auto start = page;
    std::vector<uint8_t> buffer(page.size());
    ASSERT_EQ(mo_rotate_init(e.h), MO_OK);
    int32_t w = W, h = H;
    for (int i = 0; i < c.steps_before; ++i)
        ASSERT_EQ(mo_rotate_input_image_sub(e.h, page.data(), &w, &h, c.type, buffer.data()), MO_OK);
    int32_t bw = c.bad_w ? c.bad_w : w, bh = c.bad_h ? c.bad_h : h;
    EXPECT_EQ(mo_rotate_input_image_sub(e.h, c.null_page ? nullptr : page.data(), &bw, &bh,
                                        c.bad_type ? c.bad_type : c.type, c.null_buffer ? nullptr : buffer.data()),
              c.status);
    MO_INT32 busy = 1;
    EXPECT_EQ(mo_get_rotate_status(e.h, &busy), MO_OK);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_TRUE(page == start);
    EXPECT_EQ(mo_rotate_input_image_sub(e.h, page.data(), &w, &h, c.type, buffer.data()), MO_NG);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotationRefusals,
    ::testing::Values(Refusal{"width63", MO_ROTATE_CW, 0, 63, 0, 0, false, false, -3},
                      Refusal{"height63", MO_ROTATE_CW, 0, 0, 63, 0, false, false, -3},
                      Refusal{"wider_than_planned", MO_ROTATE_CW, 0, 1001, 0, 0, false, false, -3},
                      Refusal{"null_page", MO_ROTATE_CW, 0, 0, 0, 0, true, false, -3},
                      Refusal{"null_buffer", MO_ROTATE_HALF, 0, 0, 0, 0, false, true, -3},
                      Refusal{"type4", MO_ROTATE_CW, 0, 0, 0, 4, false, false, -3},
                      Refusal{"type_changes", MO_ROTATE_CW, 2, 0, 0, MO_ROTATE_CCW, false, false, -3},
                      Refusal{"size_changes", MO_ROTATE_CCW, 3, 600, 0, 0, false, false, -3},
                      Refusal{"size_changes_at_finish", MO_ROTATE_CW, 7, 0, 299, 0, false, false, -3},
                      Refusal{"half_turn_type_changes", MO_ROTATE_HALF, 2, 0, 0, MO_ROTATE_CW, false, false, -3},
                      Refusal{"half_turn_size_changes_at_finish", MO_ROTATE_HALF, 4, 0, 299, 0, false, false, -3},
                      Refusal{"half_turn_null_buffer", MO_ROTATE_HALF, 1, 0, 0, 0, false, true, -3}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST(Rotation, UndecidedDirectionIsRefusedBeforeThePageChanges)
{
    for (int32_t type : {MO_ROTATE_CW, MO_ROTATE_CCW, MO_ROTATE_HALF}) {
        Engine e;
        e.detected(300, 200, 64, {box(5, 5, 50, 20)});
        auto page = random_page(300, 200, 4);
        const auto start = page;
        int32_t w = 300, h = 200;
        EXPECT_EQ(run(e, page, w, h, type), MO_NG) << type;
        EXPECT_EQ(page, start);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(e.result()->str[0].x1, 5);
    }
}

TEST(Rotation, DirectionLostDuringTheJobIsRefusedAndTheHalfTurnTakenBack)
{
    Engine e;
    e.detected(300, 200, 16, {box(5, 5, 50, 20)});
    auto page = random_page(300, 200, 4);
    const auto start = page;
    std::vector<uint8_t> buffer(page.size());
    int32_t w = 300, h = 200;
    ASSERT_EQ(mo_rotate_init(e.h), MO_OK);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(mo_rotate_input_image_sub(e.h, page.data(), &w, &h, MO_ROTATE_HALF, buffer.data()), MO_OK);
    e.result()->direction = 64;
    EXPECT_EQ(mo_rotate_input_image_sub(e.h, page.data(), &w, &h, MO_ROTATE_HALF, buffer.data()), MO_NG);
    EXPECT_EQ(page, start);
}

TEST(Rotation, StepOrderAndHandles)
{
    Engine e;
    auto page = random_page(128, 96, 2);
    std::vector<uint8_t> buffer(page.size());
    int32_t w = 128, h = 96;
    EXPECT_EQ(mo_rotate_input_image_sub(e.h, page.data(), &w, &h, MO_ROTATE_CW, buffer.data()), MO_NG);
    EXPECT_EQ(mo_rotate_input_image_sub(nullptr, page.data(), &w, &h, MO_ROTATE_CW, buffer.data()),
              MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_rotate_init(nullptr), MO_ERROR_INVALID_HANDLE);
    MO_INT32 busy = 0;
    EXPECT_EQ(mo_get_rotate_status(nullptr, &busy), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_get_rotate_status(e.h, nullptr), MO_ERROR_INVALID_PARAMETER);
    // mo_ocr_all_init ends a job under way.
    ASSERT_EQ(mo_rotate_init(e.h), MO_OK);
    ASSERT_EQ(mo_ocr_all_init(e.h, 0), MO_OK);
    EXPECT_EQ(mo_get_rotate_status(e.h, &busy), MO_OK);
    EXPECT_EQ(busy, 0);

    // A handle without work memory.
    std::vector<uint8_t> block(MO_HANDLE_SIZE);
    MO_HANDLE bare = reinterpret_cast<MO_HANDLE>(block.data());
    ASSERT_EQ(mo_create_handle(bare, MO_HANDLE_SIZE), MO_OK);
    EXPECT_EQ(mo_rotate_init(bare), MO_NG);
    EXPECT_EQ(mo_get_rotate_status(bare, &busy), MO_NG);
    EXPECT_EQ(mo_rotate_input_image_sub(bare, page.data(), &w, &h, MO_ROTATE_CW, buffer.data()),
              MO_ERROR_INVALID_PARAMETER);
}
