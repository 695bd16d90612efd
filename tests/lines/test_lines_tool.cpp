// vantrel-lines on rendered card pages: corners in the input image's pixels on horizontal
// and vertical pages (a vertical page goes through the drivers' turns), refusal of bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "../support/run_tool.h"
#include "render/card.h"
#include "render/font_registry.h"

namespace {

using namespace vantrel::render;

using Result = vantrel::testing::ToolResult;
Result runTool(const std::string& args)
{
    return vantrel::testing::runTool("vantrel-lines", args);
}

std::string tempPath(const std::string& name)
{
    return std::string(VANTREL_BINARY_DIR) + "/tests/lines/" + name;
}

bool haveDictionaries()
{
    std::ifstream je(std::string(VANTREL_RESOURCE_DIR) + "/pvsdicbigje.dic");
    std::ifstream nc(std::string(VANTREL_RESOURCE_DIR) + "/nc.a");
    return je.good() && nc.good();
}

struct Printed {
    double cx = 0, cy = 0;
    std::string text;
};

std::vector<Printed> parse(const std::string& out)
{
    std::vector<Printed> lines;
    std::istringstream in(out);
    std::string row;
    while (std::getline(in, row)) {
        const size_t tab = row.find('\t');
        if (tab == std::string::npos) continue;
        std::istringstream nums(row.substr(0, tab));
        double v[8];
        bool ok = true;
        for (double& x : v)
            ok = ok && static_cast<bool>(nums >> x);
        if (!ok) continue;
        lines.push_back({(v[0] + v[2] + v[4] + v[6]) / 4, (v[1] + v[3] + v[5] + v[7]) / 4, row.substr(tab + 1)});
    }
    return lines;
}

bool inside(const Quad& q, double x, double y, double margin)
{
    const auto [x0, y0, x1, y1] = vantrel::render::quadBounds(q);
    return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
}

struct PageCase {
    const char* name;
    CardStyle style;
    int width, height;
    const char* args;
};

class LinesTool : public ::testing::TestWithParam<PageCase> {};

// Every printed string sits on a line of the card, and most lines of the card are printed.
TEST_P(LinesTool, CornersLieOnTheCardLinesInInputPixels)
{
    if (!haveDictionaries()) GTEST_SKIP() << "no built dictionaries";
    const PageCase& c = GetParam();
    const Script script = c.style == CardStyle::Latin ? Script::Latin : Script::Japanese;
    const std::vector<FontInfo> held = availableFonts(script, FontUse::HeldOut);
    if (held.empty()) GTEST_SKIP() << "no held-out font";
    FontSet fonts;
    Card card;
    Page page;
    std::string error;
    bool made = false;
    for (size_t k = 0; k < held.size() && !made; ++k) {
        if (held[k].italic) continue;
        made = makeCard(c.style, 31, c.width, c.height, held[k].id, fonts, &card, &error) &&
               renderPage(card.pageSpec, fonts, &page, &error);
    }
    ASSERT_TRUE(made) << error;
    const std::string path = tempPath(std::string("tool-") + c.name + ".png");
    const std::string args = c.args;
    ASSERT_TRUE(cv::imwrite(path, page.image));
    const Result r = runTool(args + path);
    ASSERT_EQ(r.code, 0);
    const std::vector<Printed> printed = parse(r.out);
    ASSERT_FALSE(printed.empty()) << r.out;
    std::vector<bool> hit(page.lines.size(), false);
    int stray = 0;
    for (const Printed& p : printed) {
        bool on = false;
        for (size_t k = 0; k < page.lines.size(); ++k)
            if (inside(page.lines[k].box, p.cx, p.cy, 6)) {
                hit[k] = true;
                on = true;
            }
        if (!on) ++stray;
    }
    int found = 0;
    for (bool h : hit)
        found += h;
    EXPECT_LE(stray, 1) << r.out;
    EXPECT_GE(2 * found, static_cast<int>(page.lines.size())) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Pages, LinesTool,
                         ::testing::Values(PageCase{"Horizontal", CardStyle::Japanese, 1600, 960, ""},
                                           PageCase{"Vertical", CardStyle::JapaneseVertical, 960, 1600, ""},
                                           PageCase{"Latin", CardStyle::Latin, 1600, 960, "--lang en "}),
                         [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

TEST(LinesToolFiles, RefusesUnreadableAndOversizedImages)
{
    const std::string junk = tempPath("tool-junk.png"), wide = tempPath("tool-wide.png");
    std::ofstream(junk) << "not an image";
    ASSERT_TRUE(cv::imwrite(wide, cv::Mat(100, 1921, CV_8UC3, cv::Scalar(200, 200, 200))));
    const std::string refused[] = {junk, tempPath("tool-missing.png"), wide, "--lang xx " + junk, "", "--lang"};
    for (const std::string& args : refused)
        EXPECT_EQ(runTool(args).code, 2) << args;
}

}  // namespace
