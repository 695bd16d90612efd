// Admissible double-byte characters ("SCH_ONECHAR" + character) from code ranges.
#pragma once

#include <vector>

#include "source.h"

namespace dictc {

// Ranges are lines "FIRST<TAB>LAST" of CP932 codes in hexadecimal; every code
// in a range that CP932 maps to a character gives one line.
std::vector<SourceLine> onechar_lines(const std::vector<SourceLine> &ranges);

}  // namespace dictc
