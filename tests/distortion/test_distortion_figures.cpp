// Detection figures on turned and keystoned card pages with the correction on:
// correction kind per page, lines found, stray boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "quality.h"
#include "render/card.h"

using namespace vantrel;
using namespace vantrel::detect_test;

namespace {

struct Case {
    const char *name;
    double rotation, keystone, keystoneSide;
    int japaneseKind;  // kind every Japanese page gets; -1 when not held
};

const Case kCases[] = {
    {"turn +2", 2, 0, 0, 1},
    {"turn -2", -2, 0, 0, 1},
    {"turn +4", 4, 0, 0, 1},
    {"turn -4", -4, 0, 0, 1},
    {"turn +6", 6, 0, 0, 1},
    {"turn -6", -6, 0, 0, 1},
    // level lines with a shorter top or bottom edge are not modelled by the correction
    {"keystone top", 0, 0.1, 0, -1},
    {"keystone bottom", 0, -0.1, 0, -1},
    {"keystone left", 0, 0, 0.15, 2},
    {"keystone right", 0, 0, -0.15, 2},
};

struct Style {
    render::CardStyle style;
    const char *name;
};

const Style kStyles[] = {{render::CardStyle::Japanese, "jp"}, {render::CardStyle::Latin, "latin"}};

}  // namespace

TEST(DistortionFigures, TurnedAndKeystonedPages)
{
    render::FontSet fonts;
    Figures total;
    int kinds[3] = {0, 0, 0};
    for (const Style &st : kStyles) {
        for (const Case &c : kCases) {
            Figures part;
            std::string kindList;
            for (uint64_t seed = 1; seed <= 3; ++seed) {
                render::Card card;
                std::string error;
                ASSERT_TRUE(render::makeCard(st.style, seed * 104729 + 17, 1600, 1000, "", fonts, &card, &error))
                    << error;
                card.pageSpec.degradation.rotation = c.rotation;
                card.pageSpec.degradation.keystone = c.keystone;
                card.pageSpec.degradation.keystoneSide = c.keystoneSide;
                card.pageSpec.degradation.seed = seed;
                render::Page page;
                ASSERT_TRUE(render::renderPage(card.pageSpec, fonts, &page, &error)) << error;
                const detect_test::Run run = detect(page.image);
                ASSERT_GE(run.correction, 0);
                ASSERT_LE(run.correction, 2);
                ++kinds[run.correction];
                if (st.style == render::CardStyle::Japanese && c.japaneseKind >= 0) {
                    EXPECT_EQ(run.correction, c.japaneseKind) << c.name << " seed " << seed;
                }
                kindList += std::to_string(run.correction);
                const Figures f = measure(straightenedTruth(page, run, 5), run, false);
                if (f.found < f.lines || f.strayBoxes)
                    std::printf("  %s %s seed %d kind %d: %s\n", st.name, c.name, static_cast<int>(seed),
                                run.correction, f.text().c_str());
                part.add(f);
            }
            std::printf("%-6s %-16s kinds %s  %s\n", st.name, c.name, kindList.c_str(), part.text().c_str());
            total.add(part);
        }
    }
    std::printf("all: kinds 0/1/2 = %d/%d/%d, %s\n", kinds[0], kinds[1], kinds[2], total.text().c_str());
    RecordProperty("figures", total.text());
    EXPECT_GE(total.found * 100, total.lines * 97) << total.text();
    EXPECT_LE(total.strayBoxes * 100, total.boxes * 3) << total.text();
}
