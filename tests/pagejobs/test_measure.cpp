// Character direction and card type on rendered card photos in held-out fonts, each turned by
// 0, 90, 180 and 270 degrees, run as the drivers run them.
#include <gtest/gtest.h>
#include <iconv.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../engine_frame/engine_fixture.h"
#include "mo_pagejobs.h"
#include "pvs_ocr.h"
#include "recognition/pvs_dic.h"
#include "render/card.h"

namespace {

using namespace vantrel::render;

std::vector<uint8_t> load(const char *name)
{
    std::ifstream in(std::string(VANTREL_RESOURCE_DIR) + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Drops the characters a line's font has no glyph for, and the lines left empty.
void fit_to_fonts(Card *card, FontSet &fonts)
{
    std::vector<LineSpec> kept;
    for (LineSpec ls : card->pageSpec.lines) {
        Font *f = fonts.get(ls.font, nullptr);
        if (f == nullptr) continue;
        std::u32string text;
        for (char32_t c : fromUtf8(ls.text)) {
            if (f->hasGlyph(c))
                text.push_back(c);
            else if (c == U'\u3000')
                text.push_back(U' ');
        }
        bool ink = false;
        for (char32_t c : text)
            ink = ink || (c != U' ' && c != U'\u3000');
        if (!ink) continue;
        ls.text = toUtf8(text);
        kept.push_back(ls);
    }
    card->pageSpec.lines = kept;
}

struct Outcome {
    int status = 0;
    bool rotated = false;  // the vertical page was turned clockwise before the jobs
    int direction = -1, type = -1;
    int averages[16] = {};
    int codes[4] = {};
    int picks = 0;
};

template <typename Status, typename Step>
int job(MO_HANDLE h, Status status, Step step)
{
    for (int n = 0; n < 100000; ++n) {
        MO_INT32 busy = 0;
        int rc = status(h, &busy);
        if (rc != MO_OK || !busy) return rc;
        rc = step();
        if (rc != MO_OK) return rc;
    }
    return -100;
}

// Detection in the drivers' configuration; a vertical page is turned clockwise as they turn it.
bool detect_and_turn(EngineMemory &e, const cv::Mat &grey, std::vector<uint8_t> &je, std::vector<uint8_t> &nc,
                     Outcome *o, std::vector<uint8_t> *page, MO_INT32 *W, MO_INT32 *H)
{
    MO_HANDLE h = e.h;
    *W = grey.cols;
    *H = grey.rows;
    page->assign(grey.data, grey.data + static_cast<size_t>(*W) * *H);
    std::vector<uint8_t> buffer(page->size());
    if ((o->status = mo_set_language(h, 9, je.data(), nc.data(), nullptr)) != MO_OK) return false;
    if ((o->status = mo_dtstr_init(h, 2048, 64, 4, 1, 1)) != MO_OK) return false;
    o->status = job(h, mo_dtstr_get_status, [&] { return mo_dtstr_multi_sub(h, page->data(), *W, *H, 0, 0, *W, *H); });
    if (o->status != MO_OK) return false;
    MO_INT32 dir = 0;
    if ((o->status = mo_dtstr_get_direction(h, &dir)) != MO_OK) return false;
    if (dir == 32) {
        if ((o->status = mo_rotate_init(h)) != MO_OK) return false;
        o->status = job(h, mo_get_rotate_status,
                        [&] { return mo_rotate_input_image_sub(h, page->data(), W, H, 2, buffer.data()); });
        if (o->status != MO_OK) return false;
        o->rotated = true;
    }
    o->status = mo_ocr_all_init(h, 0);
    return o->status == MO_OK;
}

// Both jobs on a page as the drivers run them; with trace, the strings, trials and judgements.
Outcome traced_run(EngineMemory &e, const cv::Mat &image, std::vector<uint8_t> &je, std::vector<uint8_t> &nc,
                   bool trace);

struct Tally {
    int pages = 0, direction = 0, type = 0;
    void add(bool d, bool t)
    {
        ++pages;
        direction += d;
        type += t;
    }
    std::string text() const
    {
        char b[96];
        std::snprintf(b, sizeof b, "%3d pages, direction %5.1f %%, card type %5.1f %%", pages,
                      pages ? 100.0 * direction / pages : 0.0, pages ? 100.0 * type / pages : 0.0);
        return b;
    }
};

// Scores of every trial of every pick, by script and by how the trial turns the text, for
// calibrating the decision thresholds against a dictionary (VANTREL_PAGEJOBS_SCORES=1).
TEST(PageJobsMeasure, TrialScoresByTurn)
{
    if (std::getenv("VANTREL_PAGEJOBS_SCORES") == nullptr) GTEST_SKIP() << "VANTREL_PAGEJOBS_SCORES not set";
    std::vector<uint8_t> je = load("/pvsdicbigje.dic"), nc = load("/nc.a");
    if (je.empty() || nc.empty()) GTEST_SKIP() << "dictionaries not built";
    FontSet fonts;
    EngineMemory e;
    static const int kCodeOfTurns[4] = {0, 2, 1, 3};
    std::map<std::string, std::vector<int>> scores;
    const struct {
        CardStyle style;
        const char *name;
        int w, h;
        const char *font;
    } styles[] = {
        {CardStyle::Japanese, "jp", 1600, 1000, "mplus1"},
        {CardStyle::Japanese, "jp", 1600, 1000, "motoya-cedar"},
        {CardStyle::JapaneseVertical, "jp-v", 1000, 1600, "mplus2"},
        {CardStyle::Latin, "latin", 1600, 1000, "urw-gothic"},
        {CardStyle::Latin, "latin", 1600, 1000, "caladea"},
    };
    for (const auto &st : styles) {
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            Card card;
            std::string error;
            ASSERT_TRUE(makeCard(st.style, 500 + seed, st.w, st.h, st.font, fonts, &card, &error)) << error;
            fit_to_fonts(&card, fonts);
            for (int turn = 0; turn < 4; turn += 1) {
                card.pageSpec.degradation = seed % 2 ? photoDegradation(seed, 1.0, 0.0) : Degradation{};
                card.pageSpec.degradation.quarterTurns = turn;
                Page page;
                if (!renderPage(card.pageSpec, fonts, &page, &error)) continue;
                Outcome o;
                std::vector<uint8_t> grey;
                MO_INT32 W = 0, H = 0;
                if (!detect_and_turn(e, page.image, je, nc, &o, &grey, &W, &H)) continue;
                MO_HANDLE h = e.h;
                MO_INT32 cd = 0;
                ASSERT_EQ(mo_chardir_init(h), MO_OK);
                ASSERT_EQ(mo_get_character_direction_sub(h, grey.data(), W, H, &cd), MO_OK);  // set-up: picks
                PVS_HANDLE *p = e.pvs();
                MO_INT32 *rec = mo_rotation_record(p);
                const int right = kCodeOfTurns[(turn + (o.rotated ? 1 : 0)) % 4];
                for (int k = 0; k < p->jobs.pick_count; ++k) {
                    for (int t = 0; t < 4; ++t) {
                        ASSERT_EQ(mo_set_rotate_direction(h, rec[MO_ROT_HINT], W, H, t), MO_OK);
                        const int code = p->jobs.turn_code;
                        rec[MO_ROT_START] = 1;
                        MO_INT32 busy = 1;
                        for (int n = 0; n < 100000 && busy; ++n)
                            ASSERT_EQ(mo_chardir_part_ocr(h, grey.data(), W, H, p->jobs.picks[k],
                                                          rec[MO_ROT_VERTICAL + t], rec[MO_ROT_TURN + t],
                                                          mo_part_strings(p), rec, &busy),
                                      MO_OK);
                        const int avg = pvs_string_average_score(&p->line.work, 0);
                        const int share = pvs_string_double_share(&p->line.work);
                        // kind: right, half turn off, quarter turn off
                        const char *kind = code == right ? "right" : ((code ^ right) == 1 ? "half off" : "quarter off");
                        scores[std::string(st.name) + " " + kind].push_back(avg);
                        scores[std::string(st.name) + " " + kind + " share"].push_back(share);
                    }
                }
            }
        }
    }
    for (auto &[name, v] : scores) {
        std::sort(v.begin(), v.end());
        auto at = [&](int pct) { return v.empty() ? -1 : v[std::min(v.size() - 1, v.size() * pct / 100)]; };
        std::printf("%-24s n %3zu  min %5d  p10 %5d  p25 %5d  median %5d  p75 %5d  p90 %5d  max %5d\n", name.c_str(),
                    v.size(), v.front(), at(10), at(25), at(50), at(75), at(90), v.back());
    }
}

TEST(PageJobsMeasure, HeldOutCardsAtFourTurns)
{
    std::vector<uint8_t> je = load("/pvsdicbigje.dic"), nc = load("/nc.a");
    if (je.empty() || nc.empty()) GTEST_SKIP() << "dictionaries not built";
    ASSERT_EQ(pvs_dic_validate(je.data(), je.size()), 0);
    ASSERT_EQ(mo_nj_validate(nc.data(), static_cast<uint32_t>(nc.size())), 0);
    const bool verbose = std::getenv("VANTREL_PAGEJOBS_VERBOSE") != nullptr;

    const struct {
        CardStyle style;
        const char *name;
        int cards, w, h;
        std::vector<const char *> fonts;
    } styles[] = {
        {CardStyle::Japanese, "jp", 13, 1600, 1000, {"motoya-cedar", "mplus1", "mplus2", "mplus1-bold"}},
        {CardStyle::JapaneseVertical, "jp-vertical", 12, 1000, 1600, {"mplus1", "motoya-cedar", "mplus2"}},
        {CardStyle::Latin,
         "latin",
         25,
         1600,
         1000,
         {"urw-gothic", "caladea", "urw-gothic-bold", "caladea-italic", "caladea-bold", "urw-gothic-italic"}},
    };
    static const int kCodeOfTurns[4] = {0, 2, 1, 3};  // clockwise quarter turns from upright -> direction code
    FontSet fonts;
    EngineMemory e;
    Tally total, japanese_cards, latin_cards;
    std::map<std::string, Tally> parts;
    for (const auto &st : styles) {
        int c = 0;
        for (uint64_t attempt = 0; c < st.cards && attempt < 4 * static_cast<uint64_t>(st.cards); ++attempt) {
            const uint64_t seed = 1000 + 37 * attempt + st.w;
            const bool photo = c % 2 == 1;
            Card card;
            std::string error;
            ASSERT_TRUE(makeCard(st.style, seed, st.w, st.h, st.fonts[c % st.fonts.size()], fonts, &card, &error))
                << error;
            fit_to_fonts(&card, fonts);
            // Four turns of the card; a card that cannot be drawn is replaced by another.
            std::vector<Page> pages(4);
            bool drawn = true;
            for (int turn = 0; turn < 4 && drawn; ++turn) {
                Degradation d = photo ? photoDegradation(seed, 1.0, 0.0) : Degradation{};
                d.quarterTurns = turn;
                card.pageSpec.degradation = d;
                drawn = renderPage(card.pageSpec, fonts, &pages[turn], &error);
            }
            if (!drawn) continue;
            for (int turn = 0; turn < 4; ++turn) {
                const Outcome o = traced_run(e, pages[turn].image, je, nc, false);
                const int expected = kCodeOfTurns[(turn + (o.rotated ? 1 : 0)) % 4];
                const int latin = st.style == CardStyle::Latin ? 1 : 0;
                const bool right_dir = o.status == MO_OK && o.direction == expected;
                const bool right_type = o.status == MO_OK && o.type == latin;
                total.add(right_dir, right_type);
                (latin ? latin_cards : japanese_cards).add(right_dir, right_type);
                parts[std::string(st.name) + (photo ? " photo" : " clean")].add(right_dir, right_type);
                parts[std::string(st.name) + " turn " + std::to_string(90 * turn)].add(right_dir, right_type);
                if (verbose && (!right_dir || !right_type)) {
                    std::printf("%s card %d %s turn %d: status %d rotated %d direction %d (want %d) type %d picks %d |",
                                st.name, c, st.fonts[c % st.fonts.size()], 90 * turn, o.status, o.rotated, o.direction,
                                expected, o.type, o.picks);
                    for (int t = 0; t < 4; ++t)
                        std::printf(" code %d: %d %d", o.codes[t], o.averages[4 * t], o.averages[4 * t + 1]);
                    std::printf("\n");
                }
            }
            ++c;
        }
    }
    for (const auto &[name, t] : parts)
        std::printf("%-20s %s\n", name.c_str(), t.text().c_str());
    std::printf("japanese             %s\n", japanese_cards.text().c_str());
    std::printf("latin                %s\n", latin_cards.text().c_str());
    std::printf("all                  %s\n", total.text().c_str());
    RecordProperty("figures", total.text());
    EXPECT_GE(total.pages, 200);
    EXPECT_GE(japanese_cards.direction * 100, japanese_cards.pages * 99) << japanese_cards.text();
    EXPECT_GE(total.type * 100, total.pages * 99) << total.text();
    // Measured: Latin 100 %, all 100 %.
    EXPECT_GE(latin_cards.direction * 100, latin_cards.pages * 99) << latin_cards.text();
    EXPECT_GE(total.direction * 100, total.pages * 99) << total.text();
}

// First-choice text of a part-recognition string in UTF-8, with the average and double share.
std::string text_of(const PVS_STRING &s)
{
    std::string sjis;
    const int n = std::min<int>(s.char_num, PVS_CHARS);
    for (int k = 0; k < n; ++k) {
        const MO_UINT16 c = pvs_char_code(&s.ch[k], 0);
        if (c >= 0x100) sjis.push_back(static_cast<char>(c >> 8));
        sjis.push_back(static_cast<char>(c & 0xff));
    }
    std::string out(sjis.size() * 3 + 4, '\0');
    iconv_t cd = iconv_open("UTF-8", "CP932");
    char *in = sjis.data(), *o = out.data();
    size_t il = sjis.size(), ol = out.size();
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        iconv(cd, &in, &il, &o, &ol);
        iconv_close(cd);
    }
    out.resize(out.size() - ol);
    char b[64];
    std::snprintf(b, sizeof b, " (avg %d, dbl %d%%)", pvs_string_average_score(&s, 0), pvs_string_double_share(&s));
    return "[" + out + "]" + b;
}

void print_strings(MO_HANDLE h)
{
    MO_INT32 n = 0, dir = 0;
    mo_dtstr_get_num(h, &n);
    mo_dtstr_get_direction(h, &dir);
    std::printf("  %d strings, direction %d\n", n, dir);
    for (MO_INT32 i = 0; i < n; ++i) {
        MO_INT32 x1, y1, x2, y2, x3, y3, x4, y4, colour = 0;
        mo_dtstr_get_point(h, i, &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4);
        mo_dtstr_get_color(h, i, &colour);
        std::printf("    %2d: (%d,%d)-(%d,%d) %dx%d colour %d\n", i, x1, y1, x3, y3, x2 - x1, y3 - y1, colour);
    }
}

// A card of the road measurement (tests/road): language jp, jp-vertical or latin; style clean,
// photo, light-on-dark or turned; card number i of the cards drawn from seed base.
struct RoadCard {
    Card card;
    Page page;
    const char *font = "";
    bool latin = false;
    int quarterTurns = 0;
};

bool road_card(const std::string &lang, uint64_t base, int i, const std::string &style, FontSet &fonts, RoadCard *out,
               std::string *error)
{
    const CardStyle cs = lang == "latin" ? CardStyle::Latin
                         : lang == "jp"  ? CardStyle::Japanese
                                         : CardStyle::JapaneseVertical;
    static const std::vector<const char *> kLatin = {"urw-gothic", "caladea", "urw-gothic-bold", "caladea-bold"};
    static const std::vector<const char *> kJapanese = {"motoya-cedar", "mplus1", "mplus2", "mplus1-bold"};
    const std::vector<const char *> &fontsOf = cs == CardStyle::Latin ? kLatin : kJapanese;
    const int styleNo = style == "photo" ? 1 : style == "light-on-dark" ? 2 : style == "turned" ? 3 : 0;
    const uint64_t seed = base + 131 * static_cast<uint64_t>(i) + 17 * static_cast<uint64_t>(styleNo);
    out->font = fontsOf[static_cast<size_t>(i) % fontsOf.size()];
    out->latin = cs == CardStyle::Latin;
    if (!makeCard(cs, seed, 1600, 960, fontsOf[0], fonts, &out->card, error)) return false;
    // Each line in the card's font where that font has every character, as the road sets it.
    if (Font *f = fonts.get(out->font, nullptr))
        for (LineSpec &line : out->card.pageSpec.lines) {
            const std::u32string text = fromUtf8(line.text);
            if (std::all_of(text.begin(), text.end(), [&](char32_t c) { return c == U' ' || f->hasGlyph(c); }))
                line.font = out->font;
        }
    Degradation d;
    d.seed = seed;
    if (styleNo == 1) {
        d = photoDegradation(seed, 1.0, 0.0);
        d.margin = 40;
        d.surround = 60 + 10 * (i % 4);
        d.keystone = 0.01 * (i % 3);
    }
    d.invert = styleNo == 2;
    if (styleNo == 3) d.quarterTurns = 1 + i % 3;
    out->quarterTurns = d.quarterTurns;
    out->card.pageSpec.degradation = d;
    return renderPage(out->card.pageSpec, fonts, &out->page, error);
}

Outcome traced_run(EngineMemory &e, const cv::Mat &image, std::vector<uint8_t> &je, std::vector<uint8_t> &nc,
                   bool trace)
{
    Outcome o;
    std::vector<uint8_t> grey;
    MO_INT32 W = 0, H = 0;
    if (!detect_and_turn(e, image, je, nc, &o, &grey, &W, &H)) return o;
    MO_HANDLE h = e.h;
    PVS_HANDLE *p = e.pvs();
    if (trace) {
        std::printf("  turned upright first: %d\n", o.rotated);
        print_strings(h);
    }
    if ((o.status = mo_chardir_init(h)) != MO_OK) return o;
    MO_INT32 cd = -1, type = -1;
    o.status = job(h, mo_get_chardir_status, [&] { return mo_get_character_direction_sub(h, grey.data(), W, H, &cd); });
    if (o.status != MO_OK) return o;
    o.direction = cd;
    const MO_INT32 *rec = mo_rotation_record(p);
    for (int k = 0; k < 16; ++k)
        o.averages[k] = rec[MO_ROT_AVERAGE + k];
    for (int t = 0; t < 4; ++t)
        o.codes[t] = rec[MO_ROT_CODE + t];
    o.picks = p->jobs.pick_count;
    if (trace) {
        std::printf("  direction %d, hint %d, picks", cd, rec[MO_ROT_HINT]);
        for (int k = 0; k < p->jobs.pick_count; ++k)
            std::printf(" %d", p->jobs.picks[k]);
        std::printf("\n");
        for (int t = 0; t < 4; ++t) {
            const PVS_STRING *area = static_cast<const PVS_STRING *>(pvs_mem_at(p, p->jobs.trial[t], PVS_TRIAL_BYTES));
            for (int k = 0; k < p->jobs.pick_count; ++k)
                if (rec[MO_ROT_AVERAGE + 4 * t + k] != 0)
                    std::printf("    trial %d code %d turn %d vertical %d pick %d: %s\n", t, rec[MO_ROT_CODE + t],
                                rec[MO_ROT_TURN + t], rec[MO_ROT_VERTICAL + t], k, text_of(area[k]).c_str());
        }
    }
    o.status = mo_get_vcard_type(h, grey.data(), W, H, &type);
    o.type = type;
    if (trace && o.status == MO_OK) {
        std::printf("  card type %d, picks", type);
        for (int k = 0; k < p->jobs.pick_count; ++k)
            std::printf(" %d", p->jobs.picks[k]);
        std::printf(" (tried %d)\n", p->jobs.pick_no);
        const PVS_STRING *parts = mo_part_strings(p);
        for (int k = 0; k < p->jobs.pick_count && k <= p->jobs.pick_no && k < PVS_PART_STRINGS; ++k) {
            MO_INT32 passed = -1;
            pvs_vcard_judge(parts, k, &passed);
            std::printf("    pick %d: %s passed %d\n", k, text_of(parts[k]).c_str(), passed);
        }
    }
    return o;
}

}  // namespace

// Trace of both page jobs on a card of the road measurement: VANTREL_PAGEJOBS_TRACE=lang:seed:card[:style]
// (VANTREL_PAGEJOBS_TRACE_IMAGE=file.png also writes the page).
TEST(PageJobsMeasure, RoadCardTrace)
{
    const char *card = std::getenv("VANTREL_PAGEJOBS_TRACE");
    if (card == nullptr) GTEST_SKIP() << "VANTREL_PAGEJOBS_TRACE not set";
    char lang[32] = {}, style[32] = "clean";
    unsigned long long base = 0;
    int i = 0;
    ASSERT_GE(std::sscanf(card, "%31[^:]:%llu:%d:%31s", lang, &base, &i, style), 3);
    std::vector<uint8_t> je = load("/pvsdicbigje.dic"), nc = load("/nc.a");
    if (je.empty() || nc.empty()) GTEST_SKIP() << "dictionaries not built";
    FontSet fonts;
    RoadCard rc;
    std::string error;
    ASSERT_TRUE(road_card(lang, base, i, style, fonts, &rc, &error)) << error;
    if (const char *out = std::getenv("VANTREL_PAGEJOBS_TRACE_IMAGE")) cv::imwrite(out, rc.page.image);
    std::printf("%s seed %llu card %d font %s style %s\n", lang, base, i, rc.font, style);
    for (const LineSpec &line : rc.card.pageSpec.lines)
        std::printf("  line [%s] %s\n", line.text.c_str(), line.font.c_str());
    EngineMemory e;
    const Outcome o = traced_run(e, rc.page.image, je, nc, true);
    EXPECT_EQ(o.status, MO_OK);
}

namespace {

// Direction and card type over the road cards drawn from seed base, per language and style;
// each card judged wrongly is printed.
std::map<std::string, Tally> road_survey(uint64_t base, int cards, std::vector<uint8_t> &je, std::vector<uint8_t> &nc)
{
    static const int kCodeOfTurns[4] = {0, 2, 1, 3};
    FontSet fonts;
    EngineMemory e;
    std::map<std::string, Tally> parts;
    for (const char *lang : {"jp", "jp-vertical", "latin"})
        for (const char *style : {"clean", "photo", "light-on-dark", "turned"})
            for (int i = 0; i < cards; ++i) {
                RoadCard rc;
                std::string error;
                if (!road_card(lang, base, i, style, fonts, &rc, &error)) {
                    ADD_FAILURE() << error;
                    continue;
                }
                const Outcome o = traced_run(e, rc.page.image, je, nc, false);
                const int expected = kCodeOfTurns[(rc.quarterTurns + (o.rotated ? 1 : 0)) % 4];
                const bool right_dir = o.status == MO_OK && o.direction == expected;
                const bool right_type = o.status == MO_OK && o.type == (rc.latin ? 1 : 0);
                parts[std::string(lang) + " " + style].add(right_dir, right_type);
                parts["all"].add(right_dir, right_type);
                if (!right_dir || !right_type) {
                    std::printf("%s:%llu:%d:%s font %s: status %d direction %d (want %d) type %d |", lang,
                                static_cast<unsigned long long>(base), i, style, rc.font, o.status, o.direction,
                                expected, o.type);
                    for (int t = 0; t < 4; ++t)
                        std::printf(" code %d: %d %d", o.codes[t], o.averages[4 * t], o.averages[4 * t + 1]);
                    std::printf("\n");
                }
            }
    for (const auto &[name, t] : parts)
        std::printf("%-26s %s\n", name.c_str(), t.text().c_str());
    return parts;
}

}  // namespace

// The road cards (1,600 x 960, vertical cards among them; clean, photo, light on dark, turned).
TEST(PageJobsMeasure, RoadCardsDirectionAndType)
{
    std::vector<uint8_t> je = load("/pvsdicbigje.dic"), nc = load("/nc.a");
    if (je.empty() || nc.empty()) GTEST_SKIP() << "dictionaries not built";
    const auto parts = road_survey(7001, 12, je, nc);
    const Tally &all = parts.at("all");
    RecordProperty("figures", all.text());
    EXPECT_EQ(all.pages, 144);
    // Measured: direction 100 %, card type 100 % (on the cards of seeds 1001, 3001, 5001 and 9001,
    // 288 or 576 pages each: direction 99.8 to 100 %, card type 99.7 to 100 %).
    EXPECT_GE(all.direction * 100, all.pages * 99) << all.text();
    EXPECT_GE(all.type * 100, all.pages * 99) << all.text();
}

// Direction and card type over the road cards of other seeds: VANTREL_PAGEJOBS_SURVEY=seed:cards.
TEST(PageJobsMeasure, RoadCardSurvey)
{
    const char *survey = std::getenv("VANTREL_PAGEJOBS_SURVEY");
    if (survey == nullptr) GTEST_SKIP() << "VANTREL_PAGEJOBS_SURVEY not set";
    unsigned long long base = 0;
    int cards = 0;
    ASSERT_EQ(std::sscanf(survey, "%llu:%d", &base, &cards), 2);
    std::vector<uint8_t> je = load("/pvsdicbigje.dic"), nc = load("/nc.a");
    if (je.empty() || nc.empty()) GTEST_SKIP() << "dictionaries not built";
    road_survey(base, cards, je, nc);
}
