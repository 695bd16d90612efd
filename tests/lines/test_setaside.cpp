// The card preset's set-aside test on rendered card lines: kana-and-kanji lines are set
// aside for the second dictionary, telephone, e-mail and URL lines are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "card_lines.h"

namespace {

using namespace vantrel::render;

bool kana_kanji_only(const std::u32string& t)
{
    if (t.empty()) return false;
    for (char32_t c : t) {
        const bool kana = (c >= 0x3041 && c <= 0x30FF);
        const bool kanji = (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3005;
        if (!kana && !kanji) return false;
    }
    return true;
}

struct Tally {
    int n = 0, aside = 0;
};

// Result of line preparation: 1 set aside, 0 kept, -1 not measured (no ink, cut refused).
int prepare(linetest::Rig& rig, const Page& page, const LineTruth& line)
{
    PVS_HANDLE* p = rig.p;
    linetest::LineStart ls;
    if (!linetest::start_line(p, page, line, 1, &ls) || ls.mark != 0) return -1;
    for (int guard = 0; guard < 20 && p->line.state != 0 && (p->line.state & 0xFF00) <= 768; ++guard)
        if (pvs_linerecog(p) < 0) return -1;
    if (p->line.state == 0) return (p->line.work.lang_mask & 1) ? 1 : -1;
    return 0;
}

TEST(SetAside, CardPresetOnRenderedCardLines)
{
    linetest::Rig rig(linetest::kCard, linetest::tiny_dictionary({'a'}));
    FontSet fonts;
    std::map<std::string, Tally> kanji, contact;
    Tally all_kanji, all_contact;
    int cards = 0;
    for (uint64_t seed = 1; seed <= 80; ++seed) {
        const std::vector<FontInfo> held = availableFonts(Script::Japanese, FontUse::HeldOut);
        const std::vector<FontInfo> train = availableFonts(Script::Japanese, FontUse::Training);
        const std::vector<FontInfo>& pool = seed % 2 ? held : train;
        if (pool.empty()) continue;
        // Cards at the size of the drivers' photos (longer side 1600). The seed's font, or the next one of the pool that has every glyph of the card.
        Card card;
        Page page;
        bool made = false;
        for (size_t k = 0; k < pool.size() && !made; ++k) {
            const std::string font = pool[(seed / 2 + k) % pool.size()].id;
            std::string error;
            if (!makeCard(CardStyle::Japanese, seed * 7919, 1600, 960, font, fonts, &card, &error)) continue;
            if (seed % 4 >= 2) card.pageSpec.degradation = photoDegradation(seed, 0.0, 0.0);
            made = renderPage(card.pageSpec, fonts, &page, &error);
        }
        if (!made) continue;
        ++cards;
        for (const LineTruth& line : page.lines) {
            const std::u32string text = fromUtf8(line.text);
            const bool is_kanji = kana_kanji_only(text);
            const bool is_contact =
                line.field == "TEL" || line.field == "FAX" || line.field == "E-MAIL" || line.field == "URL";
            if (!is_kanji && !is_contact) continue;
            const int r = prepare(rig, page, line);
            if (r < 0) continue;
            Tally& t = is_kanji ? kanji[line.font] : contact[line.font];
            Tally& a = is_kanji ? all_kanji : all_contact;
            ++t.n;
            ++a.n;
            t.aside += r;
            a.aside += r;
            if (is_contact && r == 1)
                std::printf("  contact line set aside: %s (%s)\n", line.text.c_str(), line.font.c_str());
            if (is_kanji && r == 0)
                std::printf("  kana-kanji line kept: %s (%s, %d px)\n", line.text.c_str(), line.font.c_str(),
                            line.pixelSize);
        }
    }
    ASSERT_GE(cards, 40);
    ASSERT_GT(all_kanji.n, 100);
    ASSERT_GT(all_contact.n, 100);
    for (const auto& [font, t] : kanji)
        std::printf("set aside, kana-kanji lines, %s: %d of %d\n", font.c_str(), t.aside, t.n);
    for (const auto& [font, t] : contact)
        std::printf("kept, contact lines, %s: %d of %d\n", font.c_str(), t.n - t.aside, t.n);
    const double aside = 100.0 * all_kanji.aside / all_kanji.n;
    const double kept = 100.0 * (all_contact.n - all_contact.aside) / all_contact.n;
    std::printf("kana-kanji lines set aside: %.2f %% of %d; contact lines kept: %.2f %% of %d\n", aside, all_kanji.n,
                kept, all_contact.n);
    // Short titles such as 課長 at 34 px: the strokes of the left part of 課 are 2 to 3 rows
    // thick, rows that count at 34 rows as 4 rows do at 64, so it joins its right part.
    // Measured 99.05 % (kept: 海外営業部 and a 52-px company line, both in a bold serif face).
    EXPECT_GE(aside, 99.0);
    EXPECT_GE(kept, 99.0);
}

}  // namespace
