// Runs the string detector over a grey page in the drivers' configuration and reads the strings back.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace vantrel::detect_test {

struct Box {
    std::array<int, 8> corners;  // x1 y1 x2 y2 x3 y3 x4 y4
    int colour = 0;
    cv::Rect rect() const;
};

struct Run {
    int status = 0;     // last status of the step call
    int calls = 0;      // step calls made
    int direction = 0;  // 16, 32 or 0 when unreadable
    std::vector<Box> boxes;
    std::vector<int> states;  // step state before every call
};

struct Config {
    int layout = 2048, direction = 64, colour = 4, skew = 1, distortion = 2;  // public call values
    int scale = 5;
    int maxCalls = 200;
};

// Drives mo_dtstr_* over the whole page with memory planned for 1,920 x 1,920.
Run detect(const cv::Mat& grey, const Config& config = Config());

}  // namespace vantrel::detect_test
