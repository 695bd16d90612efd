// The tuning and held-out card sets through the post calls: per-category recall and precision with
// perfect characters, and floors on the held-out set that no change may fall below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "post_card.h"

namespace {

namespace fs = std::filesystem;

struct Totals {
    int expected = 0, found = 0, predicted = 0, correct = 0;
    double recall() const { return expected == 0 ? 1.0 : static_cast<double>(found) / expected; }
    double precision() const { return predicted == 0 ? 1.0 : static_cast<double>(correct) / predicted; }
};

std::map<std::string, Totals> run_set(const std::string &set, int *cards)
{
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(fs::path(VANTREL_SOURCE_DIR) / "tests" / "fields" / "cards" / set))
        if (e.path().extension() == ".card") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    *cards = static_cast<int>(files.size());
    std::map<std::string, Totals> totals;
    for (const auto &f : files) {
        postcard::Card card;
        std::string error;
        EXPECT_TRUE(postcard::load_card(f.string(), &card, &error)) << f << ": " << error;
        const postcard::RunResult r = postcard::run_card(card, VANTREL_RESOURCE_DIR);
        EXPECT_EQ(r.status, 0) << card.id << ": " << r.failed_call;
        for (const postcard::Score &s : postcard::score_card(card, r)) {
            Totals &t = totals[s.category];
            t.expected += s.expected;
            t.found += s.found;
            t.predicted += s.predicted;
            t.correct += s.correct;
        }
    }
    std::printf("%-10s %6s %10s %6s %10s   (%s, %d cards)\n", "category", "recall", "", "prec.", "", set.c_str(),
                *cards);
    for (const auto &[name, t] : totals)
        std::printf("%-10s %5.0f%% %4d/%-5d %5.0f%% %4d/%-5d\n", name.c_str(), 100 * t.recall(), t.found, t.expected,
                    100 * t.precision(), t.correct, t.predicted);
    return totals;
}

TEST(CardSets, TuningSetReport)
{
    int cards = 0;
    run_set("tuning", &cards);
    EXPECT_GE(cards, 20);
}

// Floors in percent of recall and precision on the held-out set. They only rise: each is the
// figure the set reaches today, up to the target of its category (95 for numbers and addresses
// of the net, 90 for name, company and address, 80 for title and department).
struct Floor {
    const char *category;
    int target, recall, precision;
};

const Floor kFloors[] = {
    {"TEL", 95, 100, 100},     {"FAX", 95, 100, 100},      {"E-MAIL", 95, 100, 100}, {"URL", 95, 100, 100},
    {"ZIPCODE", 95, 100, 100}, {"NAME", 90, 100, 100},     {"COMPANY", 90, 90, 95},  {"ADDRESS", 90, 100, 100},
    {"TITLE", 80, 90, 100},    {"DEPARTMENT", 80, 80, 88},
};

TEST(CardSets, HeldOutSetGate)
{
    int cards = 0;
    const auto totals = run_set("heldout", &cards);
    EXPECT_GE(cards, 20);
    for (const Floor &f : kFloors) {
        const auto it = totals.find(f.category);
        ASSERT_NE(it, totals.end()) << f.category;
        EXPECT_GE(100 * it->second.recall() + 1e-9, std::min(f.recall, f.target)) << f.category << " recall";
        EXPECT_GE(100 * it->second.precision() + 1e-9, std::min(f.precision, f.target)) << f.category << " precision";
    }
}

}  // namespace
