// Writing rendered pages and their ground truth.
#pragma once

#include "render/page.h"

#include <string>
#include <utility>
#include <vector>

namespace vantrel::render {

// Ground truth as JSON: page size and turn, then per line text, field, colour, direction,
// the four corners and every character's corners. `fields` adds the card's field values.
std::string truthJson(const Page& page, const std::vector<std::pair<std::string, std::string>>& fields = {});

// PNG, or JPEG when the name ends in .jpg/.jpeg (quality 92). False on failure.
bool writeImage(const std::string& path, const cv::Mat& image);

bool writeText(const std::string& path, const std::string& text);

}  // namespace vantrel::render
