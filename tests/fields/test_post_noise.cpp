// The harness's noisy run: typical confusions become second candidates, and every card still
// runs through both post calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "post_card.h"

namespace {

TEST(PostNoise, ConfusionsBecomeSecondCandidates)
{
    postcard::Card card;
    std::string error;
    ASSERT_TRUE(postcard::parse_card("card n\npage 800 500\nrun 1\nS 10 10 300 30 : O1x{a|e:150}@\n", &card, &error))
        << error;
    postcard::add_noise(&card);
    const auto &t = card.lines.at(0).text;
    ASSERT_EQ(t.size(), 5u);
    struct Want {
        std::vector<postcard::Candidate> cands;
    } want[] = {
        {{{'O', 90}, {'0', 120}}}, {{{'1', 90}, {'l', 120}}}, {{{'x', 90}}},  // no confusion
        {{{'a', 90}, {'e', 150}}},  // written with its own candidates: left alone
        {{{'@', 90}, {'a', 120}}},
    };
    for (size_t k = 0; k < t.size(); ++k) {
        ASSERT_EQ(t[k].cands.size(), want[k].cands.size()) << k;
        for (size_t j = 0; j < t[k].cands.size(); ++j) {
            EXPECT_EQ(t[k].cands[j].code, want[k].cands[j].code) << k << " " << j;
            EXPECT_EQ(t[k].cands[j].score, want[k].cands[j].score) << k << " " << j;
        }
    }
}

TEST(PostNoise, NoisyCardsRunThroughBothCalls)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(fs::path(VANTREL_SOURCE_DIR) / "tests" / "fields" / "cards"))
        if (e.path().extension() == ".card") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto &f : files) {
        postcard::Card card;
        std::string error;
        ASSERT_TRUE(postcard::load_card(f.string(), &card, &error)) << f << ": " << error;
        postcard::add_noise(&card);
        const postcard::RunResult r = postcard::run_card(card, VANTREL_RESOURCE_DIR);
        EXPECT_EQ(r.status, 0) << card.id << ": " << r.failed_call;
    }
}

}  // namespace
