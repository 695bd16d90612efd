// Page jobs over a handle: set-up and refusals, picks, initial hint, trial table, masks, the
// card-type picks, and the revision and word-search calls with their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../engine_frame/engine_fixture.h"
#include "mo_pagejobs.h"
#include "pvs_ocr.h"

namespace {

MT_STRING box(int x1, int y1, int x2, int y3)
{
    MT_STRING s{};
    s.x1 = s.x4 = x1;
    s.x2 = s.x3 = x2;
    s.y1 = s.y2 = y1;
    s.y3 = s.y4 = y3;
    s.width = x2 - x1;
    s.height = y3 - y1;
    s.colour = 1;
    return s;
}

struct Jobs {
    EngineMemory e;
    std::vector<uint8_t> page = std::vector<uint8_t>(1000 * 600, 235);
    PVS_HANDLE *p() { return e.pvs(); }
    MO_INT32 *rec() { return mo_rotation_record(p()); }

    // Pretends detection found these strings on a 1000 x 600 page.
    void detected(const std::vector<MT_STRING> &strings, int direction = 16)
    {
        e.h->dt_started = 1;
        MT_RESULT *r = mo_hb_result(e.h);
        r->mode = MT_RESULT_MODE_STARTED;
        r->page_width = r->region_width = 1000;
        r->page_height = r->region_height = 600;
        r->direction = direction;
        r->count = static_cast<int32_t>(strings.size());
        for (size_t i = 0; i < strings.size(); ++i)
            r->str[i] = strings[i];
    }
    MO_INT32 all_init() { return mo_ocr_all_init(e.h, 0); }
    MO_INT32 step(MO_INT32 *dir) { return mo_get_character_direction_sub(e.h, page.data(), 1000, 600, dir); }
    MO_INT32 hint()
    {
        rec()[MO_ROT_HINT] = -1;
        EXPECT_EQ(mo_set_direction_of_initial(e.h), MO_OK);
        return rec()[MO_ROT_HINT];
    }
    // As the direction job leaves a page with one string, tried as its only pick; the page has
    // been turned to the given first orientation code since.
    PVS_JOBS_GROUP &after_one_pick(int orient_first)
    {
        detected({box(100, 250, 600, 300)});
        EXPECT_EQ(all_init(), MO_OK);
        PVS_JOBS_GROUP &job = p()->jobs;
        job.pick_no = 1;
        job.pick_count = job.chardir_picks = 1;
        job.picks[0] = 0;
        job.trial_no = 0;
        job.orient_saved = 0;
        job.orient_first = orient_first;
        return job;
    }
    std::vector<int> picks() const
    {
        const PVS_JOBS_GROUP &j = mo_hb_pvs(e.h)->jobs;
        return std::vector<int>(j.picks, j.picks + j.pick_count);
    }
};

TEST(ChardirJob, InitAndStepRefusals)
{
    Jobs j;
    EXPECT_EQ(mo_chardir_init(nullptr), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_chardir_init(j.e.h), MO_NG);  // part areas not laid out yet
    EXPECT_EQ(mo_vcard_init(j.e.h), MO_NG);
    ASSERT_EQ(j.all_init(), MO_OK);
    MO_INT32 dir = -1, busy = -1;
    EXPECT_EQ(j.step(&dir), MO_ERROR_INVALID_PARAMETER);  // not set up
    ASSERT_EQ(mo_chardir_init(j.e.h), MO_OK);
    ASSERT_EQ(mo_get_chardir_status(j.e.h, &busy), MO_OK);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(mo_get_character_direction_sub(j.e.h, j.page.data(), 63, 600, &dir), MO_ERROR_INVALID_PARAMETER);
    ASSERT_EQ(mo_get_chardir_status(j.e.h, &busy), MO_OK);
    EXPECT_EQ(busy, 0);  // a refused step ends the job
    ASSERT_EQ(mo_chardir_init(j.e.h), MO_OK);
    EXPECT_EQ(mo_get_character_direction_sub(j.e.h, nullptr, 1000, 600, &dir), MO_ERROR_INVALID_PARAMETER);
    ASSERT_EQ(mo_chardir_init(j.e.h), MO_OK);
    EXPECT_EQ(mo_get_character_direction_sub(j.e.h, j.page.data(), 1000, 1921, &dir), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_get_character_direction_sub(nullptr, j.page.data(), 1000, 600, &dir), MO_ERROR_INVALID_HANDLE);
}

TEST(ChardirJob, NoPickGivesUprightInOneStep)
{
    struct Case {
        const char *name;
        std::vector<MT_STRING> strings;
    };
    const Case cases[] = {
        {"no string", {}},
        {"long strings all thinner than 32", {box(100, 100, 900, 120), box(100, 200, 900, 231)}},
        {"short and thick but nested", {box(100, 100, 400, 200), box(120, 110, 380, 190)}},
    };
    for (const Case &c : cases) {
        Jobs j;
        j.detected(c.strings);
        ASSERT_EQ(j.all_init(), MO_OK);
        ASSERT_EQ(mo_chardir_init(j.e.h), MO_OK);
        MO_INT32 dir = -1, busy = -1;
        EXPECT_EQ(j.step(&dir), MO_OK) << c.name;
        EXPECT_EQ(dir, 0) << c.name;
        EXPECT_EQ(j.p()->jobs.orient_second, 0) << c.name;
        ASSERT_EQ(mo_get_chardir_status(j.e.h, &busy), MO_OK);
        EXPECT_EQ(busy, 0) << c.name;
    }
}

TEST(ChardirJob, PicksThickestNearTheCentreAndPromotesTheCentralLine)
{
    struct Case {
        const char *name;
        std::vector<MT_STRING> strings;
        std::vector<int> picks;
    };
    const Case cases[] = {
        // Two thick lines; the one nearer the centre of the frame first.
        {"nearest first", {box(100, 40, 500, 90), box(100, 250, 500, 300), box(100, 500, 900, 520)}, {1, 0}},
        // The size list holds only the short thick block; the long thin central line is tried first.
        {"central line promoted, one pick",
         {box(100, 20, 200, 70), box(50, 290, 950, 310), box(480, 560, 500, 570)},
         {1}},
        // Thickness orders the size list: the thickest two, then by distance.
        {"thickest two",
         {box(0, 0, 300, 40), box(300, 280, 700, 320), box(500, 550, 900, 590), box(0, 100, 300, 190)},
         {1, 3}},
        {"nothing large enough", {box(10, 10, 40, 20)}, {}},
    };
    for (const Case &c : cases) {
        Jobs j;
        j.detected(c.strings);
        ASSERT_EQ(j.all_init(), MO_OK);
        ASSERT_EQ(mo_chardir_init(j.e.h), MO_OK);
        MO_INT32 dir = -1;
        ASSERT_EQ(j.step(&dir), MO_OK) << c.name;
        EXPECT_EQ(j.picks(), c.picks) << c.name;
        if (!c.picks.empty()) {
            EXPECT_EQ(j.p()->jobs.chardir_state, 0x200) << c.name;
            EXPECT_EQ(j.p()->jobs.part_char_limit, 22) << c.name;
            EXPECT_EQ(j.rec()[MO_ROT_START], 1) << c.name;
        }
    }
}

TEST(ChardirJob, InitialHintFromTheZonesOfWideBlocks)
{
    struct Case {
        const char *name;
        std::vector<MT_STRING> strings;
        int hint;
    };
    const Case cases[] = {
        {"no string", {}, 0},
        {"line across the top third, small square at the bottom", {box(50, 20, 950, 60), box(480, 540, 520, 580)}, 1},
        {"line across the bottom third", {box(480, 20, 520, 60), box(50, 540, 950, 580)}, 0},
        {"lines top, middle and bottom", {box(50, 20, 950, 60), box(50, 280, 950, 320), box(50, 540, 950, 580)}, 0},
        // Top corners and the middle band lead; the bottom zones trail behind.
        {"top and middle, small bottom",
         {box(50, 20, 950, 60), box(50, 250, 450, 290), box(550, 250, 950, 290), box(50, 330, 450, 370),
          box(480, 560, 520, 580)},
         1},
    };
    for (const Case &c : cases) {
        Jobs j;
        j.detected(c.strings);
        ASSERT_EQ(j.all_init(), MO_OK);
        EXPECT_EQ(j.hint(), c.hint) << c.name;
    }
    EXPECT_EQ(mo_set_direction_of_initial(nullptr), MO_ERROR_INVALID_HANDLE);
}

TEST(ChardirJob, TrialTableByHintShapeAndDirection)
{
    // turn, vertical flag and code of each trial: {hint, direction, width, height, trial, turn, vertical, code}
    struct Case {
        int hint, direction, width, height, trial, turn, vertical, code;
    };
    const Case cases[] = {
        {0, 16, 1000, 600, 0, 0, 0, 0}, {1, 16, 1000, 600, 0, 3, 0, 1}, {0, 32, 1000, 600, 0, 0, 1, 0},
        {0, 16, 600, 1000, 1, 1, 1, 2}, {0, 16, 1000, 600, 1, 2, 1, 3}, {1, 16, 600, 1000, 1, 2, 1, 3},
        {1, 16, 1000, 600, 1, 1, 1, 2}, {0, 32, 1000, 600, 1, 2, 0, 3}, {0, 16, 1000, 600, 2, 3, 0, 1},
        {1, 16, 1000, 600, 2, 0, 0, 0}, {0, 16, 600, 1000, 3, 2, 1, 3}, {0, 16, 1000, 600, 3, 1, 1, 2},
        {1, 16, 600, 1000, 3, 1, 1, 2}, {1, 16, 1000, 600, 3, 2, 1, 3}, {1, 32, 1000, 600, 3, 2, 0, 3},
    };
    for (const Case &c : cases) {
        Jobs j;
        j.detected({}, c.direction);
        ASSERT_EQ(j.all_init(), MO_OK);
        ASSERT_EQ(mo_set_rotate_direction(j.e.h, c.hint, c.width, c.height, c.trial), MO_OK);
        EXPECT_EQ(j.rec()[MO_ROT_TURN + c.trial], c.turn) << c.hint << " " << c.trial << " " << c.width;
        EXPECT_EQ(j.rec()[MO_ROT_VERTICAL + c.trial], c.vertical) << c.hint << " " << c.trial << " " << c.direction;
        EXPECT_EQ(j.p()->jobs.turn_code, c.code) << c.hint << " " << c.trial << " " << c.width;
    }
    Jobs j;
    ASSERT_EQ(j.all_init(), MO_OK);
    EXPECT_EQ(mo_set_rotate_direction(j.e.h, 2, 1000, 600, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_set_rotate_direction(j.e.h, 0, 31, 600, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_set_rotate_direction(j.e.h, 0, 1000, 1921, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_set_rotate_direction(j.e.h, 0, 1000, 600, 4), MO_NG);
    EXPECT_EQ(mo_set_rotate_direction(nullptr, 0, 1000, 600, 0), MO_ERROR_INVALID_HANDLE);
}

TEST(ChardirJob, FailingRecognitionStepRestoresTheMasks)
{
    Jobs j;
    j.detected({box(100, 250, 900, 300)});
    ASSERT_EQ(j.all_init(), MO_OK);
    PVS_HANDLE *p = j.p();
    p->preset.class_mask = 0x2f000f;
    p->preset.class_vert = 0x4f000f;
    p->preset.lang_mask = 0xff0f;
    MO_INT32 *rec = j.rec();
    rec[MO_ROT_START] = 0;
    p->line.state = 0x7700;  // no such line-recognition step
    MO_INT32 busy = -1;
    EXPECT_EQ(mo_chardir_part_ocr(j.e.h, j.page.data(), 1000, 600, 0, 0, 0, mo_part_strings(p), rec, &busy), MO_NG);
    EXPECT_EQ(p->preset.class_mask, 0x2f000fu);
    EXPECT_EQ(p->preset.class_vert, 0x4f000fu);
    EXPECT_EQ(p->preset.lang_mask, 0xff0f);
    EXPECT_EQ(mo_chardir_part_ocr(j.e.h, j.page.data(), 1000, 600, -1, 0, 0, mo_part_strings(p), rec, &busy),
              MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_chardir_part_ocr(j.e.h, j.page.data(), 31, 600, 0, 0, 0, mo_part_strings(p), rec, &busy),
              MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_chardir_part_ocr(j.e.h, nullptr, 1000, 600, 0, 0, 0, mo_part_strings(p), rec, &busy),
              MO_ERROR_INVALID_PARAMETER);
}

TEST(ChardirJob, StringTooLargeToTurnReadsNothing)
{
    // 999 x 300 does not fit the 288,000-byte part buffer once turned.
    Jobs j;
    j.detected({box(0, 100, 999, 400)});
    ASSERT_EQ(j.all_init(), MO_OK);
    PVS_HANDLE *p = j.p();
    MO_INT32 *rec = j.rec();
    p->line.work.char_num = 5;
    rec[MO_ROT_START] = 1;
    MO_INT32 busy = -1;
    ASSERT_EQ(mo_chardir_part_ocr(j.e.h, j.page.data(), 1000, 600, 0, 0, 3, mo_part_strings(p), rec, &busy), MO_OK);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(rec[MO_ROT_START], 0);
    EXPECT_EQ(p->line.work.char_num, 0);
    EXPECT_EQ(p->line.work.string_index, 0);
    EXPECT_EQ(pvs_string_average_score(&p->line.work, 0), PVS_NO_SCORE);
}

// The second pick decides at once at trial 0 after the first was undecided over four trials: the
// first pick's string is then the one read at trial 0, not the one read last (trial 3).
TEST(ChardirJob, DecisionAtOnceTakesTheEarlierPicksAtThatTrial)
{
    Jobs j;
    j.detected({box(100, 100, 900, 160), box(100, 300, 900, 360)});
    ASSERT_EQ(j.all_init(), MO_OK);
    PVS_HANDLE *p = j.p();
    PVS_JOBS_GROUP &job = p->jobs;
    MO_INT32 *rec = j.rec();
    PVS_STRING *parts = mo_part_strings(p);
    job.pick_count = 2;
    job.picks[0] = 0;
    job.picks[1] = 1;
    job.pick_no = 1;
    job.trial_no = 0;
    job.turn_code = 1;
    job.chardir_state = MO_JOB_STEPS + 16 + 4;
    const int first[4] = {150, 170, 230, 240};  // undecided: trial 1 is within 40 of trial 0
    for (int t = 0; t < 4; ++t) {
        rec[MO_ROT_AVERAGE + 4 * t] = first[t];
        rec[MO_ROT_CODE + t] = t == 0 ? 1 : 0;
        PVS_STRING *area = static_cast<PVS_STRING *>(pvs_mem_at(p, job.trial[t], PVS_TRIAL_BYTES));
        area[0].char_num = 10 + t;
    }
    parts[0].char_num = 13;  // the first pick as read at its last trial
    PVS_STRING &work = p->line.work;
    work.char_num = 3;
    for (int k = 0; k < 3; ++k) {
        work.ch[k].cand_num = 1;
        pvs_char_set_code(&work.ch[k], 0, 0x8aa0);  // double-byte: decides at once at any turn
        pvs_char_set_score(&work.ch[k], 0, 95);
    }
    MO_INT32 dir = -1;
    ASSERT_EQ(mo_chardir_take_result(j.e.h, &dir), MO_OK);
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(job.chardir_state, 0);
    EXPECT_EQ(job.pick_no, 2);
    EXPECT_EQ(rec[MO_ROT_AVERAGE + 1], 95);
    EXPECT_EQ(parts[0].char_num, 10);
    EXPECT_EQ(parts[1].char_num, 3);
}

// A single-byte read good enough at trial 0 waits for the half turn (trial 2), skipping the quarter
// turn; the half turn's read then decides for the lower of the two.
TEST(ChardirJob, SingleByteReadWaitsForTheHalfTurn)
{
    Jobs j;
    j.detected({box(100, 100, 900, 160)});
    ASSERT_EQ(j.all_init(), MO_OK);
    PVS_HANDLE *p = j.p();
    PVS_JOBS_GROUP &job = p->jobs;
    MO_INT32 *rec = j.rec();
    job.pick_count = 1;
    job.picks[0] = 0;
    job.pick_no = 0;
    job.chardir_state = MO_JOB_STEPS;
    const auto read = [&](int trial, int code, int score) {
        job.trial_no = trial;
        job.turn_code = code;
        PVS_STRING &work = p->line.work;
        work.char_num = 3;
        for (int k = 0; k < 3; ++k) {
            work.ch[k].cand_num = 1;
            pvs_char_set_code(&work.ch[k], 0, 'u');
            pvs_char_set_score(&work.ch[k], 0, score);
        }
        MO_INT32 dir = -1;
        EXPECT_EQ(mo_chardir_take_result(j.e.h, &dir), MO_OK);
        return dir;
    };
    read(0, 1, 93);  // the half turn first (hint 1)
    EXPECT_EQ(job.trial_no, 2);
    EXPECT_EQ(job.chardir_state, MO_JOB_STEPS + 2);
    EXPECT_EQ(rec[MO_ROT_AVERAGE + 4], PVS_NO_SCORE);
    EXPECT_EQ(read(2, 0, 43), 0);  // upright reads better
    EXPECT_EQ(job.chardir_state, 0);
    EXPECT_EQ(job.trial_no, 2);
}

TEST(ChardirRules, SinglePickUndecidedGoesToTheMeans)
{
    // 150, 190, 230, 240 on the only pick: undecided, and its means decide for trial 0.
    const int averages[4] = {150, 190, 230, 240};
    int best = -1;
    EXPECT_EQ(pvs_chardir_pick_verdict(averages, &best), 0);
    int table[16];
    for (int t = 0; t < 4; ++t)
        table[4 * t] = averages[t];
    int means[4];
    pvs_chardir_means(table, 1, means);
    EXPECT_EQ(pvs_chardir_means_winner(means), 0);
}

TEST(VcardJob, PicksLongStringsNearTheMiddle)
{
    struct Case {
        const char *name;
        std::vector<MT_STRING> strings;
        int first;
        std::vector<int> kept;
        std::vector<int> picks;
    };
    const Case cases[] = {
        // The page is 1000 wide: a string longer than 666 pixels does not qualify; a short square neither.
        {"too long and too square", {box(100, 100, 800, 140), box(100, 300, 140, 340)}, 0, {}, {}},
        // Group A by size across (2, 0, 1, 3), then nearest first: 3, 1, 2; group B adds 0.
        {"group A by size across, then by distance; group B by area",
         {box(100, 50, 500, 100), box(100, 280, 400, 320), box(500, 500, 900, 560), box(500, 200, 800, 240)},
         0,
         {},
         {3, 1, 2, 0}},
        // Two picks kept from the direction job: quotas shrink to 2 and 2.
        {"kept picks",
         {box(100, 50, 500, 100), box(100, 280, 400, 320), box(500, 500, 900, 560)},
         2,
         {1, 0},
         {1, 0, 2}},
    };
    for (const Case &c : cases) {
        Jobs j;
        j.detected(c.strings);
        MO_INT32 picks[6] = {-1, -1, -1, -1, -1, -1};
        for (size_t k = 0; k < c.kept.size(); ++k)
            picks[k] = c.kept[k];
        MO_INT32 count = -1;
        ASSERT_EQ(
            mo_vcard_extract_char_select(j.e.h, c.first, &count, picks, 3, 3, static_cast<MO_INT32>(c.strings.size())),
            MO_OK)
            << c.name;
        EXPECT_EQ(std::vector<int>(picks, picks + count), c.picks) << c.name;
    }
    Jobs j;
    MO_INT32 picks[6], count = 0;
    EXPECT_EQ(mo_vcard_extract_char_select(j.e.h, 0, &count, picks, 4, 3, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_vcard_extract_char_select(j.e.h, 0, &count, picks, -1, 3, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_vcard_extract_char_select(j.e.h, 0, nullptr, picks, 3, 3, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_vcard_extract_char_select(nullptr, 0, &count, picks, 3, 3, 0), MO_ERROR_INVALID_HANDLE);
}

TEST(VcardJob, NoQualifyingStringGivesTypeZero)
{
    Jobs j;
    j.detected({box(100, 100, 800, 140)});
    ASSERT_EQ(j.all_init(), MO_OK);
    MO_INT32 type = -1;
    EXPECT_EQ(mo_get_vcard_type(j.e.h, j.page.data(), 1000, 600, &type), MO_OK);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(mo_get_vcard_type_sub(j.e.h, j.page.data(), 1000, 600, &type), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_get_vcard_type(nullptr, j.page.data(), 1000, 600, &type), MO_ERROR_INVALID_HANDLE);
}

TEST(VcardJob, PageTurnedSinceTheDirectionJobIsRefused)
{
    Jobs j;
    j.after_one_pick(3);
    MO_INT32 type = -1, busy = -1;
    ASSERT_EQ(mo_vcard_init(j.e.h), MO_OK);
    EXPECT_EQ(mo_get_vcard_type_sub(j.e.h, j.page.data(), 1000, 600, &type), MO_NG);
    EXPECT_EQ(type, -1);
    ASSERT_EQ(mo_get_vcard_status(j.e.h, &busy), MO_OK);
    EXPECT_EQ(busy, 0);
}

TEST(VcardJob, AFailedRecognisedPickEndsTheJobAtSetUp)
{
    // The direction job recognised a pick that starts with the postal mark: type 0 without more work.
    Jobs j;
    PVS_JOBS_GROUP &job = j.after_one_pick(0);
    PVS_STRING *parts = mo_part_strings(j.p());
    parts[0].char_num = 2;
    pvs_char_set_code(&parts[0].ch[0], 0, 0x81A7);
    pvs_char_set_code(&parts[0].ch[1], 0, '1');
    MO_INT32 type = -1;
    ASSERT_EQ(mo_vcard_init(j.e.h), MO_OK);
    EXPECT_EQ(mo_get_vcard_type_sub(j.e.h, j.page.data(), 1000, 600, &type), MO_OK);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(job.part_char_limit, 12);
    EXPECT_EQ(job.vcard_state, 0);
}

TEST(Revise, DispatchRefusalsAndTypesWithoutPasses)
{
    Jobs j;
    EXPECT_EQ(mo_ocr_revise(nullptr), MO_ERROR_INVALID_HANDLE);
    j.detected({box(100, 250, 600, 300), box(100, 350, 600, 400)});
    ASSERT_EQ(j.all_init(), MO_OK);
    PVS_HANDLE *p = j.p();
    PVS_STRING *raw = pvs_raw_list(p);
    raw[0].string_index = 1;  // stored at the first free place, not at its index
    raw[0].char_num = 1;
    raw[0].ch[0].cand_num = 1;
    pvs_char_set_code(&raw[0].ch[0], 0, 'a');
    const PVS_STRING before = raw[0];
    p->line.work.string_index = 1;
    j.e.h->language_type = 9;
    EXPECT_EQ(mo_ocr_revise(j.e.h), MO_OK);
    EXPECT_EQ(std::memcmp(&before, &raw[0], sizeof before), 0);
    j.e.h->language_type = 4;
    p->line.work.string_index = 0;  // no record of string 0
    EXPECT_EQ(mo_ocr_revise(j.e.h), MO_ERROR_INVALID_PARAMETER);
    p->line.work.string_index = 2;
    EXPECT_EQ(mo_ocr_revise(j.e.h), MO_ERROR_INVALID_PARAMETER);
    j.detected({});
    EXPECT_EQ(mo_ocr_revise(j.e.h), MO_OK);
}

TEST(Search, Bounds)
{
    std::vector<uint32_t> block(MO_HANDLE_SIZE / 4);
    MO_HANDLE bare = reinterpret_cast<MO_HANDLE>(block.data());
    ASSERT_EQ(mo_create_handle(bare, MO_HANDLE_SIZE), MO_OK);
    MO_UINT8 word[4] = {0x82, 0xA0, 0, 0};
    EXPECT_EQ(mo_srch(bare, 1, 0, word), MO_ERROR_INVALID_HANDLE);  // no work memory yet
    EXPECT_EQ(mo_srch(nullptr, 1, 0, word), MO_ERROR_INVALID_HANDLE);

    Jobs j;
    ASSERT_EQ(j.all_init(), MO_OK);
    EXPECT_EQ(mo_srch(j.e.h, 1, 1, word), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch(j.e.h, 1, 0, nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch(j.e.h, 0, 0, word), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch(j.e.h, 2, 0, nullptr), MO_ERROR_INVALID_PARAMETER);
    j.detected({box(100, 250, 600, 300)});
    EXPECT_EQ(mo_srch(j.e.h, 0, 1, nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch(j.e.h, 1, 0, word), MO_NG);  // no word dictionary attached

    MO_INT32 n = -1;
    EXPECT_EQ(mo_srch_get_num(j.e.h, nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch_get_num(nullptr, &n), MO_ERROR_INVALID_HANDLE);
    MO_UINT8 buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(mo_srch_get_result(j.e.h, buf, 1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch_get_result(j.e.h, nullptr, 4), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_srch_get_result(nullptr, buf, 4), MO_ERROR_INVALID_HANDLE);
}

}  // namespace
