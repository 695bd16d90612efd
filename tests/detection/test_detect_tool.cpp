// vantrel-detect: output lines of a card image, and refusal of unreadable or oversized images.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "../support/run_tool.h"

namespace {

using Result = vantrel::testing::ToolResult;
Result runTool(const std::string& args)
{
    return vantrel::testing::runTool("vantrel-detect", args);
}

std::string tempPath(const std::string& name)
{
    return std::string(VANTREL_BINARY_DIR) + "/tests/detection/" + name;
}

}  // namespace

TEST(DetectTool, PrintsDirectionCountAndBoxes)
{
    cv::Mat card(1000, 1600, CV_8UC3, cv::Scalar(235, 235, 235));
    cv::putText(card, "Vantrel Corporation", {120, 160}, cv::FONT_HERSHEY_SIMPLEX, 2.2, cv::Scalar(30, 30, 30), 5);
    cv::putText(card, "Tel 03-1234-5678", {120, 620}, cv::FONT_HERSHEY_SIMPLEX, 1.4, cv::Scalar(30, 30, 30), 3);
    const std::string path = tempPath("tool-card.png");
    ASSERT_TRUE(cv::imwrite(path, card));
    for (const char* flag : {"", "--no-distortion "}) {
        const Result r = runTool(std::string(flag) + path);
        ASSERT_EQ(r.code, 0) << flag;
        std::istringstream in(r.out);
        std::string word;
        int direction = 0, count = -1;
        in >> word >> direction;
        EXPECT_EQ(word, "direction");
        in >> word >> count;
        EXPECT_EQ(word, "count");
        EXPECT_EQ(direction, 16);
        ASSERT_EQ(count, 2);
        for (int i = 0; i < count; ++i) {
            int v[9];
            for (int& x : v)
                in >> x;
            ASSERT_TRUE(in) << r.out;
            EXPECT_EQ(v[8], 1);
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(v[2 * k], 0);
                EXPECT_LT(v[2 * k], 1600);
                EXPECT_GE(v[2 * k + 1], 0);
                EXPECT_LT(v[2 * k + 1], 1000);
            }
        }
    }
}

TEST(DetectTool, RefusesUnreadableAndOversizedImages)
{
    const std::string junk = tempPath("tool-junk.png");
    std::ofstream(junk) << "not an image";
    EXPECT_EQ(runTool(junk).code, 2);
    EXPECT_EQ(runTool(tempPath("tool-missing.png")).code, 2);
    const std::string wide = tempPath("tool-wide.png");
    ASSERT_TRUE(cv::imwrite(wide, cv::Mat(100, 1921, CV_8UC3, cv::Scalar(200, 200, 200))));
    EXPECT_EQ(runTool(wide).code, 2);
    EXPECT_EQ(runTool("").code, 2);
}
