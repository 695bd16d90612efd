// vantrel-scan's outcome line per file and exit status over bad inputs, resources and data
// folders, and its command-line conventions. Every fixture is made here at test time.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "dictionary/mo_nj.h"
#include "render/card.h"
#include "scan_runner.h"

namespace {

namespace fs = std::filesystem;
using scantest::Record;
using scantest::records;

class ScanOutcomes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        data = root + "/data";
        card = renderCard("card.png");
    }

    std::string renderCard(const std::string &name)
    {
        vantrel::render::Page page;
        std::string error;
        EXPECT_TRUE(vantrel::render::renderCard(vantrel::render::CardStyle::Latin, 5, 1600, 960, &page, &error))
            << error;
        const std::string path = root + "/" + name;
        EXPECT_TRUE(cv::imwrite(path, page.image));
        return path;
    }

    std::string plainImage(const std::string &name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(Qt::white);
        const std::string path = root + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }

    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A resource folder of links to the shipped dictionaries, one of them replaced by bytes.
    std::string resources(const std::string &name, const std::function<std::string(std::string)> &change)
    {
        const fs::path res = fs::path(root) / "res";
        fs::create_directories(res);
        for (const auto &entry : fs::directory_iterator(VANTREL_RESOURCE_DIR))
            fs::create_symlink(entry.path(), res / entry.path().filename());
        const std::string shipped = scantest::slurp(std::string(VANTREL_RESOURCE_DIR) + "/" + name);
        fs::remove(res / name);
        const std::string changed = change(shipped);
        if (!changed.empty()) std::ofstream(res / name, std::ios::binary) << changed;
        return res.string();
    }

    scantest::Run scan(const std::vector<std::string> &args, const std::string &resourceDir = VANTREL_RESOURCE_DIR,
                       const std::string &dataDir = {})
    {
        return scantest::runScan(
            args, {{"XDG_DATA_HOME", dataDir.empty() ? data : dataDir}, {"VANTREL_RESOURCE_DIR", resourceDir}}, root);
    }

    QTemporaryDir dir;
    std::string root, data, card;
};

void expectRecords(const scantest::Run &r, const std::vector<std::pair<std::string, std::string>> &expected)
{
    const std::vector<Record> got = records(r.out);
    ASSERT_EQ(got.size(), expected.size()) << r.out << r.err;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].file, expected[i].first);
        EXPECT_EQ(got[i].outcomeLines, 1) << got[i].file;
        EXPECT_EQ(got[i].outcome.rfind(expected[i].second, 0), 0u)
            << got[i].file << ": " << got[i].outcome << " is not " << expected[i].second;
    }
}

TEST_F(ScanOutcomes, EachBadPhotoHasItsOutcomeAndTheCardAfterItIsRead)
{
    struct Case {
        const char *what;
        std::function<std::string()> make;
        std::string outcome;  // the start of the outcome line
        int code;
    };
    const std::string refused = "engine failure: Error@mo_dtstr_multi(ret:=MO_ERROR_INVALID_PARAMETER) (a page of ";
    const Case cases[] = {
        {"1x1 photo", [&] { return plainImage("one.png", 1, 1); }, refused + "1x1;", 5},
        {"63x63 photo", [&] { return plainImage("small.png", 63, 63); }, refused + "63x63;", 5},
        {"4000x60 photo", [&] { return plainImage("strip.png", 4000, 60); }, refused + "1600x24 from a 4000x60 photo;",
         5},
        {"blank card", [&] { return plainImage("blank.png", 800, 480); }, "no text found", 1},
        {"truncated JPEG of a card",
         [&] {
             const std::string whole = scantest::slurp(renderCard("whole.jpg"));
             return write("cut.jpg", whole.substr(0, whole.size() / 2));
         },
         "damaged image: ", 3},
        {"text named as a photo", [&] { return write("text.png", "not an image\n"); },
         "damaged image: not an image format that can be read", 3},
        {"missing file", [&] { return root + "/missing.jpg"; }, "file problem: No such file or directory", 4},
        {"directory",
         [&] {
             fs::create_directory(root + "/folder.jpg");
             return root + "/folder.jpg";
         },
         "file problem: Is a directory", 4},
        {"over-long name", [&] { return root + "/" + std::string(300, 'a') + ".jpg"; },
         "file problem: File name too long", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = c.make();
        const scantest::Run r = scan({"--lang", "en", bad, card});
        EXPECT_EQ(r.code, c.code) << r.out;
        expectRecords(r, {{bad, c.outcome}, {card, "read"}});
        const std::vector<Record> got = records(r.out);
        if (got.size() == 2) {
            EXPECT_TRUE(got[0].fields.empty()) << got[0].fields.front();
            EXPECT_GE(got[1].fields.size(), 5u);
        }
        // a failure is told on standard error too, and nothing else is
        const std::string told = "vantrel-scan: " + bad + ": " + (got.empty() ? "" : got.front().outcome) + "\n";
        EXPECT_EQ(r.err, c.code >= 3 ? told : "");
    }
    if (HasFailure()) return;
    // the worst outcome of a run is its exit status
    const scantest::Run mixed =
        scan({"--lang", "en", root + "/blank.png", root + "/cut.jpg", card, root + "/missing.jpg"});
    EXPECT_EQ(mixed.code, 4);
    expectRecords(mixed, {{root + "/blank.png", "no text found"},
                          {root + "/cut.jpg", "damaged image: "},
                          {card, "read"},
                          {root + "/missing.jpg", "file problem: "}});
}

TEST_F(ScanOutcomes, DictionaryAndDataFolderFailuresAreNotSuccess)
{
    // a word-dictionary notation field that the check does not look at, which the field
    // analysis refuses
    const auto badNotation = [](std::string image) {
        const size_t at = image.find("SCH_KEY_REP_0001");
        if (at == std::string::npos || at == 0) return std::string();
        image[at - 1] = 'x';
        return image;
    };
    {
        const std::string shipped = scantest::slurp(std::string(VANTREL_RESOURCE_DIR) + "/nc_l.a");
        const std::string damaged = badNotation(shipped);
        ASSERT_FALSE(damaged.empty());
        ASSERT_EQ(
            mo_nj_validate(reinterpret_cast<const uint8_t *>(damaged.data()), static_cast<uint32_t>(damaged.size())), 0)
            << "the damage is caught by the check: choose another";
    }
    struct Case {
        const char *what;
        std::function<std::string()> resourceDir;
        std::function<std::string()> dataDir;
        std::string outcome;  // "$RES" and "$DATA" stand for the folders
        int code;
    };
    const Case cases[] = {
        {"missing dictionary",
         [&] { return resources("nc_l.a", [](std::string) { return std::string(); }); },
         {},
         "dictionary failure: cannot open $RES/nc_l.a: No such file or directory",
         5},
        {"truncated dictionary",
         [&] { return resources("nc_l.a", [](std::string s) { return s.substr(0, s.size() / 3); }); },
         {},
         "dictionary failure: invalid dictionary $RES/nc_l.a",
         5},
        {"truncated recognition dictionary",
         [&] { return resources("pvsdicbig_l.dic", [](std::string s) { return s.substr(0, s.size() / 2); }); },
         {},
         "dictionary failure: invalid dictionary $RES/pvsdicbig_l.dic",
         5},
        {"damaged dictionary that passes its check",
         [&] { return resources("nc_l.a", badNotation); },
         {},
         "engine failure: Error@mo_post(ret:=MO_ERROR_INVALID_PARAMETER)",
         5},
        {"data folder that cannot hold the result file",
         {},
         [&] {
             write("blocked", "a file where the data folder's parent should be");
             return root + "/blocked/data";
         },
         "file problem: cannot write $DATA/vantrel/tmp/result.txt: Not a directory",
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root + "/res");
        const std::string res = c.resourceDir ? c.resourceDir() : VANTREL_RESOURCE_DIR;
        const std::string dataDir = c.dataDir ? c.dataDir() : data;
        std::string outcome = c.outcome;
        for (const auto &[mark, path] : {std::pair{std::string("$RES"), res}, {"$DATA", dataDir}})
            if (const size_t at = outcome.find(mark); at != std::string::npos) outcome.replace(at, mark.size(), path);
        // a second photo after the first is still given its outcome
        const std::string second = root + "/second.png";
        fs::copy_file(card, second, fs::copy_options::overwrite_existing);
        const scantest::Run r = scan({"--lang", "en", card, second}, res, dataDir);
        EXPECT_EQ(r.code, c.code) << r.out;
        expectRecords(r, {{card, outcome}, {second, outcome}});
        for (const Record &rec : records(r.out))
            EXPECT_EQ(rec.outcome, outcome);
    }
}

TEST_F(ScanOutcomes, CommandLineConventions)
{
    const scantest::Run help = scan({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: vantrel-scan", 0), 0u) << help.out;
    for (const char *needed :
         {"VANTREL_RESOURCE_DIR", "--verbose", "--lang", "\n  0  => read", "\n  5  => engine failure"})
        EXPECT_NE(help.out.find(needed), std::string::npos) << needed;

    // names that look like options after "--", and a name that is not UTF-8 (the scanner runs
    // in the test's folder)
    const std::vector<std::string> names{"-card.png", "--x.png", "carte-\xe9t\xe9.png"};
    for (const std::string &name : names)
        fs::copy_file(card, root + "/" + name);
    const scantest::Run named = scan({"--lang", "en", "--", names[0], names[1], names[2]});
    EXPECT_EQ(named.code, 0) << named.out << named.err;
    expectRecords(named, {{names[0], "read"}, {names[1], "read"}, {names[2], "read"}});

    // without "--" they are options, and unknown ones
    const scantest::Run option = scan({"-card.png"});
    EXPECT_EQ(option.code, 2);
    EXPECT_EQ(option.out, "");
    EXPECT_NE(option.err.find("unknown option -card.png"), std::string::npos) << option.err;
}

TEST_F(ScanOutcomes, DriverTraceOnlyWithVerbose)
{
    const scantest::Run quiet = scan({"--lang", "en", card});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.err, "");
    const scantest::Run verbose = scan({"--verbose", "--lang", "en", card});
    EXPECT_EQ(verbose.code, 0);
    EXPECT_EQ(verbose.out, quiet.out);
    for (const std::string &line : {std::string("handle_size:68\n"), std::string(VANTREL_RESOURCE_DIR) + "/nc_l.a\n",
                                    std::string("string dtstr_num:")})
        EXPECT_NE(verbose.err.find(line), std::string::npos) << line << " not in " << verbose.err;
}

}  // namespace
