// An image file read as the drivers' grey page.
#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace vantrel::pageio {

constexpr int kMaxSide = 1920;
constexpr int kMinSide = 64;

// Grey as the drivers make it from 24-bit colour: (11 B + 59 G + 30 R) / 100.
cv::Mat toGrey(const cv::Mat& bgr);

// Reads `path` as a grey page whose sides are kMinSide..kMaxSide pixels. On failure the reason
// goes to standard error after "tool: " and false is returned.
bool readGreyPage(const std::string& path, const char* tool, cv::Mat* grey);

}  // namespace vantrel::pageio
