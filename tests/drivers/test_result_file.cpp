#include <gtest/gtest.h>

#include "fake_engine.h"

namespace {

class ResultFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeCard() = FakeCard{};
        dirs = makeDriverDirs(::testing::UnitTest::GetInstance()->current_test_info()->name(), true);
    }
    DriverDirs dirs;
};

TEST_F(ResultFile, LabelsBytesAndStringsWithoutCategory)
{
    fakeCard().post = {
        field(1, "03-1234-5678"),
        field(0, "ignored"),  // no category: nothing, not even a line feed
        field(64, "株式会社テスト"),
        field(129, "045"),  // a combination: characters without a label
        field(8, ""),       // no characters: nothing
        field(2, "a@b.jp"),
        field(4, "www.x.jp"),
        field(8, "東京都"),
        field(16, "〒100"),
        field(128, "03-1"),
        field(256, "営業部"),
        field(512, "部長"),
    };
    const std::string expected = "TEL:03-1234-5678\n" + cp932("COMPANY:株式会社テスト\n") + "045\n" +
                                 "E-MAIL:a@b.jp\nURL:www.x.jp\n" + cp932("ADDRESS:東京都\nZIPCODE:〒100\n") +
                                 "FAX:03-1\n" + cp932("DEPARTMENT:営業部\nTITLE:部長\n");
    EXPECT_EQ(runFake(dirs, false), expected);
}

TEST_F(ResultFile, CompanyMarkIsCp932)
{
    fakeCard().post = {field(64, "㈱テスト～")};
    const std::string file = runFake(dirs, false);
    EXPECT_EQ(file, "COMPANY:\x87\x8a\x83\x65\x83\x58\x83\x67\x81\x60\n");
}

struct NameCase {
    const char *name;
    const char *lines;  // what follows "NAME:<name>\n"
};

TEST_F(ResultFile, NameBlocks)
{
    const NameCase cases[] = {
        {"田中太郎", "NAME0:田中\nKANA0:タナカ \nNAME1:太郎\nKANA1:タロウ\n"},
        {"佐藤花子", "NAME0:佐藤\nKANA0:サトウ \nNAME1:花子\nKANA1:ハナコ\n"},
        {"鈴木一郎", "NAME0:鈴木\nKANA0:スズキ \nNAME1:一郎\nKANA1:イチロウ\n"},
        {"佐藤", "NAME0:佐藤\nKANA0:サトウ \n\n"},        // wholly a family name
        {"田中ゑゑゑ", "NAME0:田中\nKANA0:タナカ \n\n"},  // given name unknown
        {"ゑゑ太郎", "\n"},                               // family name unknown
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        fakeCard().post = {field(1, "1"), field(32, c.name), field(1, "2")};
        EXPECT_EQ(runFake(dirs, true), "TEL:1\n" + cp932(std::string("NAME:") + c.name + "\n" + c.lines) + "TEL:2\n");
    }
}

TEST_F(ResultFile, EnglishDriverWritesNoNameBlock)
{
    fakeCard().post = {field(32, "田中太郎")};
    EXPECT_EQ(runFake(dirs, false), cp932("NAME:田中太郎\n"));
}

TEST_F(ResultFile, LongNameIsLookedUpWithinTheKeyBuffer)
{
    std::string name = "田中";
    for (int i = 0; i < 58; ++i)
        name += "太";
    fakeCard().post = {field(32, name)};
    EXPECT_EQ(runFake(dirs, true), cp932("NAME:" + name + "\nNAME0:田中\nKANA0:タナカ \n\n"));
}

TEST_F(ResultFile, EachRunTruncatesTheFile)
{
    fakeCard().post = {field(1, "111"), field(1, "222")};
    runFake(dirs, false);
    fakeCard().post = {field(1, "3")};
    EXPECT_EQ(runFake(dirs, false), "TEL:3\n");
}

TEST_F(ResultFile, NullPixelBufferLeavesThePreviousFile)
{
    fakeCard().post = {field(1, "111")};
    runFake(dirs, false);
    fakeLog().clear();
    runNcaf(fakeEngine(), dirs.home.c_str(), dirs.bundle.c_str(), nullptr, nullptr, 80, 40, false);
    EXPECT_EQ(readFile(dirs.home + "/tmp/result.txt"), "TEL:111\n");
    EXPECT_TRUE(fakeLog().empty());
}

TEST_F(ResultFile, FailureKeepsWrittenLinesAndClosesTheHandle)
{
    fakeCard().post = {field(1, "111")};
    fakeCard().fail = "ocr_get_char";
    EXPECT_EQ(runFake(dirs, false), "");
    EXPECT_EQ(fakeLog().back(), "close_handle");
}

TEST_F(ResultFile, MissingDictionaryEndsTheRunBeforeTheEngine)
{
    fakeCard().post = {field(1, "111")};
    std::remove((dirs.bundle + "/nc_l.a").c_str());
    EXPECT_EQ(runFake(dirs, false), "");
    for (const std::string &call : fakeLog())
        EXPECT_NE(call.rfind("dtstr_init", 0), 0u) << call;
}

TEST(StatusName, TableAndNumbersOutsideIt)
{
    char scratch[16];
    EXPECT_STREQ(statusName(0, scratch), "MO_OK");
    EXPECT_STREQ(statusName(-1, scratch), "MO_NG");
    EXPECT_STREQ(statusName(-3, scratch), "MO_ERROR_INVALID_PARAMETER");
    EXPECT_STREQ(statusName(-4, scratch), "MO_UNANALYZABLE");
    EXPECT_STREQ(statusName(-5, scratch), "MO_ERROR_INVALID_HANDLE");
    EXPECT_STREQ(statusName(-9, scratch), "-9");
    EXPECT_STREQ(statusName(7, scratch), "7");
}

}  // namespace
