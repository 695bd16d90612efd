// Checks of a finished dictionary image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charsets.h"

namespace vantrel::train {

// The validator and the loader take the image, and each code appears at most once
// within the templates that every preset reading the file can see, but for the turned ASCII
// marks of group 22, which keep the code of their upright form.
bool checkDictionary(DicId id, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace vantrel::train
