// Runs the string detector over a grey page in the drivers' configuration and reads the strings back.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "mo_api.h"

namespace vantrel::detect_test {

struct Box {
    std::array<int, 8> corners;  // x1 y1 x2 y2 x3 y3 x4 y4
    int colour = 0;
    cv::Rect rect() const;
};

struct Run {
    int status = 0;               // last status of the step call
    int calls = 0;                // step calls made
    int direction = 0;            // 16, 32 or 0 when unreadable
    int correction = -1;          // distortion-correction kind: 0 none, 1 affine, 2 projective
    std::array<int, 4> affine{};  // affine parameters of the correction
    std::array<int, 8> apex{};    // apex points of the correction
    std::vector<Box> boxes;
    std::vector<int> states;  // step state before every call
};

struct Config {
    int layout = 2048, direction = 64, colour = 4, skew = 1, distortion = 1;  // public call values
    int scale = 5;
    int maxCalls = 200;
};

// A handle with work memory planned for pages up to max_width x max_height.
struct Engine {
    explicit Engine(int max_width = 1920, int max_height = 1920, int scale = 5);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    std::vector<uint32_t> block, work;
    MO_HANDLE h = nullptr;
};

// Status and step calls until the job is done or a step fails; the step states go to *states.
int runSteps(MO_HANDLE h, const cv::Mat& grey, cv::Rect region, int max_calls, std::vector<int>* states = nullptr);

// Drives mo_dtstr_* over the whole page with memory planned for 1,920 x 1,920.
Run detect(const cv::Mat& grey, const Config& config = Config());

}  // namespace vantrel::detect_test
