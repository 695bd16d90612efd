#include <gtest/gtest.h>

#include <algorithm>

#include "fake_engine.h"

namespace {

class DriverSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeCard() = FakeCard{};
        dirs = makeDriverDirs(::testing::UnitTest::GetInstance()->current_test_info()->name(), false);
    }
    // The calls whose name starts with one of the prefixes, in order.
    static std::vector<std::string> calls(std::initializer_list<const char *> prefixes)
    {
        std::vector<std::string> out;
        for (const std::string &c : fakeLog())
            for (const char *p : prefixes)
                if (c.rfind(p, 0) == 0) out.push_back(c);
        return out;
    }
    DriverDirs dirs;
};

using Calls = std::vector<std::string>;

TEST_F(DriverSequence, SetUpDetectionAndPresets)
{
    fakeCard().post = {field(1, "1", 1)};
    runFake(dirs, false);
    EXPECT_EQ(calls({"get_memory_size", "set_language", "dtstr_init"}),
              (Calls{"get_memory_size 1920x1920/5", "set_language 9", "dtstr_init 2048 64 4 1 1", "set_language 8",
                     "set_language 9"}));
    EXPECT_EQ(calls({"dtstr_multi_sub"}), (Calls{"dtstr_multi_sub 80x40", "dtstr_multi_sub 80x40"}));
}

TEST_F(DriverSequence, CardTypeOneHasNoSecondPass)
{
    fakeCard().vcard_type = 1;
    fakeCard().char_direction = 3;
    fakeCard().post = {field(1, "1", 1), field(2, "a@b", 1)};
    EXPECT_EQ(runFake(dirs, false), "TEL:1\nE-MAIL:a@b\n");
    EXPECT_EQ(calls({"set_language", "post", "rotate", "ocr_init"}),
              (Calls{"set_language 9", "set_language 1", "ocr_init 0 dir 16 80x40", "ocr_init 1 dir 16 80x40",
                     "post 1023 2"}));
}

TEST_F(DriverSequence, HalfTurnThenQuarterTurn)
{
    fakeCard().char_direction = 2;
    fakeCard().count = 1;
    fakeCard().post = {field(1, "1", 1)};
    runFake(dirs, false);
    EXPECT_EQ(calls({"rotate", "ocr_init", "post "}), (Calls{"rotate 3", "ocr_init 0 dir 16 80x40", "post 1023 1",
                                                             "rotate 2", "ocr_init 0 dir 16 40x80", "post 1023 1"}));
}

TEST_F(DriverSequence, VerticalPageIsTurnedBeforeRecognition)
{
    fakeCard().direction = 32;
    fakeCard().count = 1;
    fakeCard().post = {field(1, "1")};
    runFake(dirs, false);
    EXPECT_EQ(calls({"rotate", "ocr_init"}), (Calls{"rotate 2", "ocr_init 0 dir 16 40x80"}));
}

TEST_F(DriverSequence, SplitOffStringPastTheDetectedCountIsKept)
{
    // Two detected strings; the post call splits an address off the second.
    fakeCard().count = 2;
    fakeCard().post = {field(32, "田中太郎"), field(1, "03-1111-2222"), field(8, "東京都千代田区", 1)};
    const std::string file = runFake(dirs, false);
    EXPECT_EQ(file, cp932("NAME:田中太郎\nTEL:03-1111-2222\nADDRESS:東京都千代田区\n"));
    EXPECT_EQ(calls({"post ", "post_judgment", "ocr_init"}),
              (Calls{"ocr_init 0 dir 16 80x40", "ocr_init 1 dir 16 80x40", "post 1023 2", "post_judgment 0",
                     "post_judgment 1", "post_judgment 2", "ocr_init 2 dir 64 80x40", "post 1023 2"}));
}

TEST_F(DriverSequence, NoStringDetectedLeavesAnEmptyFile)
{
    fakeCard().count = 0;
    fakeCard().post = {field(1, "1")};
    EXPECT_EQ(runFake(dirs, false), "");
    EXPECT_TRUE(calls({"ocr_all_init"}).empty());
}

TEST_F(DriverSequence, StringCountIsCappedAtFifty)
{
    fakeCard().count = 70;
    fakeCard().vcard_type = 1;
    runFake(dirs, false);
    EXPECT_EQ(calls({"ocr_init"}).size(), 50u);
    EXPECT_EQ(calls({"post "}), (Calls{"post 1023 50"}));
}

TEST_F(DriverSequence, FailingCallsEndTheRun)
{
    for (const char *name : {"create_handle", "set_language", "dtstr_init", "dtstr_multi_sub", "ocr_all_init",
                             "get_vcard_type", "post", "post_judgment", "rotate"}) {
        SCOPED_TRACE(name);
        fakeCard() = FakeCard{};
        fakeCard().direction = 32;
        fakeCard().post = {field(1, "1", 1)};
        fakeCard().fail = name;
        EXPECT_EQ(runFake(dirs, false), "");
        const auto log = fakeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "close_handle"), name == std::string("create_handle") ? 0 : 1);
    }
}

}  // namespace
