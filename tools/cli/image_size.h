// The pixel size of an image file read from its header, before anything is decoded, so that
// a small file that would decode into a huge page is refused at the cost of a few bytes.
#pragma once

#include <string>

namespace vantrel::cli {

enum class ImageHeader { Sized, Unknown, Damaged };

// Reads the width and height of a PNG, JPEG, BMP, TIFF, WebP or PNM file from its header.
// Unknown: none of those formats; Damaged: the header ends early or holds no size.
ImageHeader readImageSize(const std::string& path, int* width, int* height);

// Checks that `path` holds an image of one of those formats whose sides lie in
// minSide..maxSide; on failure prints "tool: " and the reason on standard error.
bool checkImageSize(const char* tool, const std::string& path, int minSide, int maxSide);

// Checks width x height of the image `path` against minSide..maxSide, reporting as above.
bool checkSides(const char* tool, const std::string& path, int width, int height, int minSide, int maxSide);

}  // namespace vantrel::cli
