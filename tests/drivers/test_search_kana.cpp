// Reading lookup over the shipped word dictionary and its index table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QImage>

#include "EvNote.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"
#include "RecognitionDrivers.h"
#include "fake_engine.h"

namespace {

namespace fs = std::filesystem;

class SearchKana : public ::testing::Test {
protected:
    void SetUp() override
    {
        dirs = makeDriverDirs(::testing::UnitTest::GetInstance()->current_test_info()->name(), false);
        for (const char *name : {"pvsdicbigje.dic", "jj.a4", "jj.d4"}) {
            fs::remove(fs::path(dirs.bundle) / name);
            fs::copy_file(fs::path(VANTREL_RESOURCE_DIR) / name, fs::path(dirs.bundle) / name);
        }
    }
    unsigned char *search(const std::string &word)
    {
        std::vector<unsigned char> key(word.begin(), word.end());
        key.push_back(0);
        key.push_back(0);
        return searchKana(key.data(), dirs.home.c_str(), dirs.bundle.c_str());
    }
    DriverDirs dirs;
};

TEST_F(SearchKana, WordWithNoEntryGivesAnEmptyReading)
{
    unsigned char *reading = search(cp932("ゑゑゑゑゑ"));
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading[0], 0);
    EXPECT_EQ(reading[1], 0);
    std::free(reading);
}

TEST_F(SearchKana, MissingOrUnsoundImagesGiveNothing)
{
    fs::remove(fs::path(dirs.bundle) / "jj.d4");
    EXPECT_EQ(search(cp932("東京")), nullptr);
    std::ofstream(fs::path(dirs.bundle) / "jj.d4") << "stand-in";
    EXPECT_EQ(search(cp932("東京")), nullptr);
}

TEST_F(SearchKana, NoWordOrNoBundle)
{
    EXPECT_EQ(searchKana(nullptr, dirs.home.c_str(), dirs.bundle.c_str()), nullptr);
    const unsigned char word[] = {0x93, 0x8c, 0, 0};
    EXPECT_EQ(searchKana(word, dirs.home.c_str(), nullptr), nullptr);
}

}  // namespace

namespace {

TEST(EngineRecognitionDrivers, RunOnACopyAndLookUpReadings)
{
    const DriverDirs dirs = makeDriverDirs("EngineRecognitionDrivers", false);
    const auto d = engineRecognitionDrivers(QString::fromStdString(dirs.home), VANTREL_RESOURCE_DIR);
    std::vector<uint8_t> block = smallWhiteBlock();
    ASSERT_FALSE(block.empty());
    const std::vector<uint8_t> before = block;
    // The block is the caller's (a vector here): the driver must neither free nor change it.
    EXPECT_EQ(d->applyNcaf_en(dirs.home, VANTREL_RESOURCE_DIR, block.data(), block.data() + kPixelBlockHeader, 64, 32),
              0);
    EXPECT_EQ(block, before);
    EXPECT_EQ(readFile(dirs.home + "/tmp/result.txt"), "");
    EXPECT_EQ(d->applyNcaf(dirs.home, VANTREL_RESOURCE_DIR, block.data(), block.data() + kPixelBlockHeader, 64, 32), 0);
    EXPECT_EQ(d->homePath, QString::fromStdString(dirs.home));

    const std::vector<std::uint16_t> unknown = codes("ゑゑゑゑゑ");
    EXPECT_TRUE(d->searchKana(unknown, dirs.home, VANTREL_RESOURCE_DIR).empty());
}

}  // namespace
