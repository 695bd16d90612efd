// The command-line conventions of the tools, run as binaries: --help on standard output with
// status 0, "--" before a file whose name starts with '-', a directory, an over-long name, a
// missing file and a name that is not UTF-8 each reported as what they are, a decompression
// bomb refused from its header with a small peak memory, and the resource folder taken from
// VANTREL_RESOURCE_DIR with every dictionary validated.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "../support/run_tool.h"
#include "cli/args.h"
#include "cli/image_size.h"
#include "cli/input_file.h"

namespace {

namespace fs = std::filesystem;

// Shared by the test processes that ctest runs side by side: every file is written under a
// temporary name and renamed into place.
const std::string& workDir()
{
    static const std::string dir = std::string(VANTREL_BINARY_DIR) + "/tests/tools/work";
    return dir;
}

void publish(const std::string& path, const std::string& bytes)
{
    if (fs::exists(path)) return;
    const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp";
    std::ofstream(tmp, std::ios::binary) << bytes;
    fs::rename(tmp, path);
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void putBe32(std::string* s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s->push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putChunk(std::string* png, const char* type, const std::string& data)
{
    putBe32(png, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    png->append(body);
    putBe32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A white grey PNG of side x side pixels, deflated row by row: a few hundred kilobytes that
// decode into side * side bytes or more.
std::string blankPng(uint32_t side)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    putBe32(&ihdr, side);
    putBe32(&ihdr, side);
    ihdr.append("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no filter method, no interlace
    putChunk(&png, "IHDR", ihdr);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<Bytef> row(side + 1, 0xFF), out(1 << 16);
    row[0] = 0;  // filter: none
    std::string idat;
    for (uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int rc = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    }
    deflateEnd(&z);
    putChunk(&png, "IDAT", idat);
    putChunk(&png, "IEND", "");
    return png;
}

std::string encoded(const cv::Mat& image, const std::string& ext, std::vector<int> params = {})
{
    std::vector<uchar> bytes;
    EXPECT_TRUE(cv::imencode(ext, image, bytes, params)) << ext;
    return std::string(bytes.begin(), bytes.end());
}

std::string haveFile(const std::string& name, const std::string& bytes)
{
    const std::string path = workDir() + "/" + name;
    publish(path, bytes);
    return path;
}

std::string longName()
{
    return workDir() + "/" + std::string(300, 'a') + ".png";
}

const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Inputs of the rows; each is made once and shared by the test processes.
void makeInputs()
{
    fs::create_directories(workDir() + "/folder");
    fs::create_directories(workDir() + "/emptyres");
    fs::create_directories(workDir() + "/home");
    const std::string page = encoded(cv::Mat(200, 320, CV_8UC3, cv::Scalar(255, 255, 255)), ".png");
    for (const char* name : {"-card.png", "--x.png", "card-\xff\xfe.png"})
        haveFile(name, page);
    const std::string card = slurp(std::string(VANTREL_SOURCE_DIR) + "/tests/fields/cards/en-01-northgate.card");
    for (const char* name : {"-card.card", "\xff.card"})
        haveFile(name, card);
    for (const char* name : {"-words.tsv", "\xff.tsv"})
        haveFile(name, "\xe3\x81\xbf\xe3\x81\x8b\xe3\x82\x93\t\xe3\x83\x9f\xe3\x82\xab\xe3\x83\xb3\n");
    // A resource folder with a sound recognition dictionary and 16-byte word dictionaries.
    fs::create_directories(workDir() + "/badres");
    const std::string je = workDir() + "/badres/pvsdicbigje.dic";
    if (!fs::exists(je) && fs::exists(std::string(VANTREL_RESOURCE_DIR) + "/pvsdicbigje.dic")) {
        std::error_code ec;
        fs::create_symlink(std::string(VANTREL_RESOURCE_DIR) + "/pvsdicbigje.dic", je, ec);
    }
    for (const char* name : {"badres/nc.a", "badres/nc_l.a"})
        haveFile(name, std::string(16, '\x01'));
}

const std::string& bomb()
{
    static const std::string path = haveFile("bomb.png", blankPng(16000));
    return path;
}

bool haveDictionaries()
{
    for (const char* name : {"/pvsdicbigje.dic", "/nc.a", "/nc_l.a"})
        if (!fs::exists(std::string(VANTREL_RESOURCE_DIR) + name)) return false;
    return true;
}

enum class Says { Out, Err };
constexpr int kNonZero = -2;  // any failing status
constexpr long kPeakLimitKiB = 100 * 1024;

struct Row {
    const char* name;
    const char* tool;
    std::vector<std::string> args;  // a leading '%' stands for the work folder
    int code;
    Says where;
    const char* says;  // expected in that stream, pieces split by '|'; with status 0, standard error stays empty
    std::vector<std::string> env = {};
    const char* produces = nullptr;  // a file the run must write (in the work folder)
    bool dictionaries = false;       // needs the built dictionaries
    bool peak = false;               // peak memory below kPeakLimitKiB
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

std::string expand(const std::string& arg)
{
    if (arg == "@long") return longName();
    if (!arg.empty() && arg[0] == '%') return workDir() + arg.substr(1);
    return arg;
}

std::string printable(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out.size() > 300 ? out.substr(0, 300) + "..." : out;
}

const std::vector<std::string> kQuiet = {"QT_QPA_PLATFORM=offscreen", "VANTREL_RESOURCE_DIR=" VANTREL_RESOURCE_DIR};

std::vector<Row> rows()
{
    const std::vector<std::string> badres = {"VANTREL_RESOURCE_DIR=" + workDir() + "/badres"};
    const std::vector<std::string> emptyres = {"VANTREL_RESOURCE_DIR=" + workDir() + "/emptyres"};
    const std::vector<std::string> scanHome = {"HOME=" + workDir() + "/home", "XDG_DATA_HOME=" + workDir() + "/home"};
    return {
        {"DetectHelp", "vantrel-detect", {"--help"}, 0, Says::Out, "usage: vantrel-detect"},
        {"DetectDashName", "vantrel-detect", {"--", "-card.png"}, 0, Says::Out, "direction"},
        {"DetectDoubleDashName", "vantrel-detect", {"--", "--x.png"}, 0, Says::Out, "direction"},
        {"DetectUnknownOption", "vantrel-detect", {"--x.png"}, 2, Says::Err, "unknown option --x.png"},
        {"DetectDirectory", "vantrel-detect", {"%/folder"}, 2, Says::Err, "is a directory"},
        {"DetectLongName", "vantrel-detect", {"@long"}, 2, Says::Err, "name is too long"},
        {"DetectMissing", "vantrel-detect", {"%/missing.png"}, 2, Says::Err, "no such file"},
        {"DetectNotUtf8", "vantrel-detect", {"%/card-\xff\xfe.png"}, 0, Says::Out, "direction"},
        {"DetectBomb", "vantrel-detect", {"%/bomb.png"}, 2, Says::Err, "16000 x 16000", {}, nullptr, false, true},

        {"LinesHelp", "vantrel-lines", {"--help"}, 0, Says::Out, "VANTREL_RESOURCE_DIR"},
        {"LinesDashName", "vantrel-lines", {"--", "-card.png"}, 0, Says::Out, "", {}, nullptr, true},
        {"LinesDirectory", "vantrel-lines", {"%/folder"}, 2, Says::Err, "is a directory"},
        {"LinesLongName", "vantrel-lines", {"@long"}, 2, Says::Err, "name is too long"},
        {"LinesMissing", "vantrel-lines", {"%/missing.png"}, 2, Says::Err, "no such file"},
        {"LinesNotUtf8", "vantrel-lines", {"%/card-\xff\xfe.png"}, 0, Says::Out, "", {}, nullptr, true},
        {"LinesBomb", "vantrel-lines", {"%/bomb.png"}, 2, Says::Err, "16000 x 16000", {}, nullptr, false, true},
        {"LinesDamagedWords",
         "vantrel-lines",
         {"%/-card.png"},
         1,
         Says::Err,
         "nc.a: not a valid dictionary",
         badres,
         nullptr,
         true},
        {"LinesResourceVariable",
         "vantrel-lines",
         {"%/-card.png"},
         1,
         Says::Err,
         "emptyres/pvsdicbigje.dic: no such file|VANTREL_RESOURCE_DIR",
         emptyres},

        {"PostHelp", "vantrel-post", {"--help"}, 0, Says::Out, "VANTREL_RESOURCE_DIR"},
        {"PostDashName", "vantrel-post", {"--", "-card.card"}, 0, Says::Out, "NAME:", {}, nullptr, true},
        {"PostDirectory", "vantrel-post", {"%/folder"}, 2, Says::Err, "is a directory"},
        {"PostLongName", "vantrel-post", {"@long"}, 2, Says::Err, "name is too long"},
        {"PostMissing", "vantrel-post", {"%/missing.card"}, 2, Says::Err, "no such file"},
        {"PostNotUtf8", "vantrel-post", {"%/\xff.card"}, 0, Says::Out, "NAME:", {}, nullptr, true},
        {"PostDamagedWords", "vantrel-post", {"%/-card.card"}, 1, Says::Err, "word dictionary", badres},

        {"RenderHelp", "vantrel-render", {"--help"}, 0, Says::Out, "usage: vantrel-render"},
        {"RenderUnknownOption", "vantrel-render", {"--bogus"}, 2, Says::Err, "unknown option --bogus"},
        {"RenderNothingAfterDoubleDash", "vantrel-render", {"--", "--x.png"}, 2, Says::Err, "unexpected argument"},
        {"RenderDashOutput",
         "vantrel-render",
         {"--line", "Ab", "--font", kFont, "--out", "-line.png"},
         0,
         Says::Out,
         "-line.png",
         {},
         "-line.png"},
        {"RenderNotUtf8Output",
         "vantrel-render",
         {"--line", "Ab", "--font", kFont, "--out", "%/\xff-line.png"},
         0,
         Says::Out,
         "line.png",
         {},
         "\xff-line.png"},
        {"RenderFontDirectory",
         "vantrel-render",
         {"--line", "x", "--font", "%/folder", "--out", "%/o.png"},
         2,
         Says::Err,
         "is a directory"},
        {"RenderFontLongName",
         "vantrel-render",
         {"--line", "x", "--font", "@long", "--out", "%/o.png"},
         2,
         Says::Err,
         "name is too long"},
        {"RenderFontMissing",
         "vantrel-render",
         {"--line", "x", "--font", "%/missing.ttf", "--out", "%/o.png"},
         2,
         Says::Err,
         "no such file"},

        {"DictcHelp", "vantrel-dictc", {"--help"}, 0, Says::Out, "usage:"},
        {"DictcDashName",
         "vantrel-dictc",
         {"build", "--out", "-words.a", "--", "-words.tsv"},
         0,
         Says::Out,
         "",
         {},
         "-words.a"},
        {"DictcDirectory", "vantrel-dictc", {"build", "--out", "%/w.a", "%/folder"}, 2, Says::Err, "is a directory"},
        {"DictcLongName", "vantrel-dictc", {"build", "--out", "%/w.a", "@long"}, 2, Says::Err, "name is too long"},
        {"DictcMissing", "vantrel-dictc", {"build", "--out", "%/w.a", "%/missing.tsv"}, 2, Says::Err, "no such file"},
        {"DictcNotUtf8", "vantrel-dictc", {"build", "--out", "%/\xff.a", "%/\xff.tsv"}, 0, Says::Out, "", {}, "\xff.a"},
        {"DictcUnknownOption", "vantrel-dictc", {"build", "--bogus"}, 2, Says::Err, "unknown option --bogus"},

        {"DemoHelp", "vantrel-demo-notes", {"--help"}, 0, Says::Out, "usage: vantrel-demo-notes"},
        {"DemoUnknownOption", "vantrel-demo-notes", {"--bogus"}, 2, Says::Err, "unknown option --bogus"},

        {"ScanBomb", "vantrel-scan", {"%/bomb.png"}, kNonZero, Says::Err, "", scanHome, nullptr, false, true},
    };
}

class ToolConventions : public ::testing::TestWithParam<Row> {};

TEST_P(ToolConventions, ExitStatusAndMessage)
{
    const Row& row = GetParam();
    if (row.dictionaries && !haveDictionaries()) GTEST_SKIP() << "no built dictionaries";
    makeInputs();
    if (row.peak) bomb();
    std::vector<std::string> args;
    for (const std::string& a : row.args)
        args.push_back(expand(a));
    std::vector<std::string> env = kQuiet;
    env.insert(env.end(), row.env.begin(), row.env.end());
    if (row.produces) fs::remove(workDir() + "/" + row.produces);

    const std::string program = std::string(VANTREL_BINARY_DIR) + "/bin/" + row.tool;
    vantrel::testing::ToolRun r;
    long peakKiB = 0;
    if (row.peak) {
        // Through a small process of its own, so that the figure is the tool's alone.
        const std::string figure = workDir() + "/peak-" + row.name + ".txt";
        args.insert(args.begin(), {figure, program});
        r = vantrel::testing::runProgram(VANTREL_PEAK_RSS, args, workDir(), env);
        std::ifstream(figure) >> peakKiB;
        EXPECT_GT(peakKiB, 0);
        EXPECT_LT(peakKiB, kPeakLimitKiB) << "peak resident set " << peakKiB << " KiB";
        RecordProperty("peak_kib", std::to_string(peakKiB));
    } else {
        r = vantrel::testing::runProgram(program, args, workDir(), env);
    }
    const std::string context = "out: " + printable(r.out) + "\nerr: " + printable(r.err);
    if (row.code == kNonZero) {
        EXPECT_NE(r.code, 0) << context;
        EXPECT_LT(r.code, 128) << context;
    } else {
        EXPECT_EQ(r.code, row.code) << context;
    }
    const std::string& stream = row.where == Says::Out ? r.out : r.err;
    std::stringstream pieces(row.says);
    for (std::string piece; std::getline(pieces, piece, '|');)
        EXPECT_NE(stream.find(piece), std::string::npos) << "expected \"" << piece << "\"\n" << context;
    if (row.code == 0) {
        EXPECT_EQ(r.err, "") << context;
    }
    // A directory or an over-long name is not reported as a missing file.
    if (std::string(row.says).find("no such file") == std::string::npos) {
        for (const char* missing : {"no such file", "No such file", "not found"})
            EXPECT_EQ(r.err.find(missing), std::string::npos) << context;
    }
    if (row.produces) {
        EXPECT_TRUE(fs::exists(workDir() + "/" + row.produces)) << printable(row.produces);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolConventions, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// The header reader against what the image library writes, and files it must not size.
struct HeaderCase {
    const char* name;
    const char* ext;
    std::vector<int> params;
    vantrel::cli::ImageHeader expected;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageHeaders, SizeFromHeaderMatchesTheImage)
{
    const HeaderCase& c = GetParam();
    fs::create_directories(workDir());
    cv::Mat image(77, 123, std::string(c.ext) == ".pgm" ? CV_8UC1 : CV_8UC3, cv::Scalar(40, 120, 200));
    image(cv::Rect(10, 10, 50, 30)).setTo(cv::Scalar(0, 0, 0));
    std::string bytes = encoded(image, c.ext, c.params);
    if (c.expected == vantrel::cli::ImageHeader::Damaged) bytes.resize(std::min<size_t>(bytes.size(), 14));
    if (c.expected == vantrel::cli::ImageHeader::Unknown) bytes = "not an image at all";
    const std::string path = workDir() + "/header-" + c.name + "-" + std::to_string(::getpid()) + c.ext;
    std::ofstream(path, std::ios::binary) << bytes;
    int w = 0, h = 0;
    EXPECT_EQ(vantrel::cli::readImageSize(path, &w, &h), c.expected);
    if (c.expected == vantrel::cli::ImageHeader::Sized) {
        EXPECT_EQ(w, 123);
        EXPECT_EQ(h, 77);
    }
    fs::remove(path);
}

using vantrel::cli::ImageHeader;
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageHeaders,
    ::testing::Values(
        HeaderCase{"Png", ".png", {}, ImageHeader::Sized}, HeaderCase{"Jpeg", ".jpg", {}, ImageHeader::Sized},
        HeaderCase{"ProgressiveJpeg", ".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1}, ImageHeader::Sized},
        HeaderCase{"Bmp", ".bmp", {}, ImageHeader::Sized}, HeaderCase{"Tiff", ".tiff", {}, ImageHeader::Sized},
        HeaderCase{"WebpLossy", ".webp", {cv::IMWRITE_WEBP_QUALITY, 80}, ImageHeader::Sized},
        HeaderCase{"WebpLossless", ".webp", {cv::IMWRITE_WEBP_QUALITY, 101}, ImageHeader::Sized},
        HeaderCase{"Ppm", ".ppm", {}, ImageHeader::Sized},
        HeaderCase{"PgmText", ".pgm", {cv::IMWRITE_PXM_BINARY, 0}, ImageHeader::Sized},
        HeaderCase{"CutPng", ".png", {}, ImageHeader::Damaged}, HeaderCase{"CutJpeg", ".jpg", {}, ImageHeader::Damaged},
        HeaderCase{"Text", ".png", {}, ImageHeader::Unknown}),
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

}  // namespace
