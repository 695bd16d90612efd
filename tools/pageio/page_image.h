// An image file read as the drivers' grey page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "mo_api.h"

namespace vantrel::pageio {

constexpr int kMaxSide = 1920;
constexpr int kMinSide = 64;

// Grey as the drivers make it from 24-bit colour: (11 B + 59 G + 30 R) / 100.
cv::Mat toGrey(const cv::Mat& bgr);

// Reads `path` as a grey page whose sides are kMinSide..kMaxSide pixels, checking the file and
// the size in its header before decoding. On failure the reason goes to standard error after
// "tool: " and false is returned.
bool readGreyPage(const std::string& path, const char* tool, cv::Mat* grey);

// The name of an engine status ("MO_OK", ...).
const char* statusName(MO_INT32 status);

// An engine handle with work memory for pages up to kMaxSide pixels a side.
struct EngineHandle {
    std::vector<uint32_t> block, work;
    MO_HANDLE h = nullptr;
    // Creates the handle and hands it its work memory; returns the engine's status.
    MO_INT32 open(MO_INT32 scale);
};

}  // namespace vantrel::pageio
