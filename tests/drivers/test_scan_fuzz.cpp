// Damaged copies of a card photo through vantrel-scan: cut short at random lengths and with
// random bytes changed (fixed seed). No crash, and every file gets exactly one outcome.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>
#include <vector>

#include "render/card.h"
#include "scan_runner.h"

namespace {

constexpr int kCut = 200;      // copies cut short
constexpr int kChanged = 100;  // copies with changed bytes
constexpr int kBatch = 100;    // files per scanner run

bool knownOutcome(const std::string &outcome)
{
    for (const char *start : {"read", "no text found", "damaged image: ", "engine failure: "})
        if (outcome.rfind(start, 0) == 0) return true;
    return false;
}

TEST(ScanFuzz, DamagedCardPhotosEachGetAnOutcome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    vantrel::render::Page page;
    std::string error;
    ASSERT_TRUE(vantrel::render::renderCard(vantrel::render::CardStyle::Latin, 11, 800, 480, &page, &error)) << error;
    std::vector<unsigned char> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", page.image, jpeg));
    ASSERT_GT(jpeg.size(), 1000u);

    std::mt19937 random(20261214);
    std::vector<std::string> files;
    std::vector<bool> cut;
    for (int i = 0; i < kCut + kChanged; ++i) {
        std::vector<unsigned char> bytes = jpeg;
        const bool shortened = i < kCut;
        if (shortened) {
            bytes.resize(std::uniform_int_distribution<size_t>(1, jpeg.size() - 2)(random));
        } else {
            // half of the changes in the headers, where they change the picture's shape
            const int changes = std::uniform_int_distribution<int>(1, 8)(random);
            for (int k = 0; k < changes; ++k) {
                const size_t end = k % 2 == 0 ? std::min<size_t>(jpeg.size(), 700) : jpeg.size();
                bytes[std::uniform_int_distribution<size_t>(0, end - 1)(random)] =
                    static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(random));
            }
        }
        const std::string path = root + "/photo-" + std::to_string(i) + ".jpg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files.push_back(path);
        cut.push_back(shortened);
    }

    int read = 0, damaged = 0;
    for (size_t first = 0; first < files.size(); first += kBatch) {
        std::vector<std::string> args{"--lang", "en"};
        const size_t last = std::min(files.size(), first + kBatch);
        args.insert(args.end(), files.begin() + static_cast<long>(first), files.begin() + static_cast<long>(last));
        const scantest::Run r = scantest::runScan(
            args, {{"XDG_DATA_HOME", root + "/data"}, {"VANTREL_RESOURCE_DIR", VANTREL_RESOURCE_DIR}}, root);
        ASSERT_NE(r.code, -1) << "the scanner crashed: " << r.err;
        EXPECT_TRUE(r.code == 0 || r.code == 1 || r.code == 3 || r.code == 5) << r.code;
        const std::vector<scantest::Record> got = scantest::records(r.out);
        ASSERT_EQ(got.size(), last - first) << r.out;
        for (size_t i = first; i < last; ++i) {
            const scantest::Record &rec = got[i - first];
            EXPECT_EQ(rec.file, files[i]);
            EXPECT_EQ(rec.outcomeLines, 1) << rec.file;
            EXPECT_TRUE(knownOutcome(rec.outcome)) << rec.file << ": " << rec.outcome;
            // a photo cut short is never taken for a whole one
            if (cut[i]) {
                EXPECT_EQ(rec.outcome.rfind("damaged image: ", 0), 0u) << rec.file << ": " << rec.outcome;
            }
            read += rec.outcome == "read";
            damaged += rec.outcome.rfind("damaged image: ", 0) == 0;
        }
    }
    // the changed copies are not all refused: some reach the engine
    EXPECT_GT(read, 0);
    EXPECT_GE(damaged, kCut);
}

}  // namespace
