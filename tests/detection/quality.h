// Figures of detection over rendered card pages against their ground truth.
#pragma once

#include "detect_run.h"
#include "render/page.h"

#include <string>

namespace vantrel::detect_test {

struct Figures {
    int lines = 0, found = 0;       // ground-truth lines; lines found as one box
    int boxes = 0, strayBoxes = 0;  // boxes; boxes that overlap no line
    int pages = 0, verticalPages = 0, verticalRight = 0;
    int darkLines = 0, darkRight = 0;          // light-on-dark lines found; of those with colour 2
    int undecided = 0;                         // pages that end without a direction
    int verticalFound = 0, verticalWhole = 0;  // vertical lines found; of those with both ends in the box
    void add(const Figures& o);
    std::string text() const;
};

// The page's line truth carried into the corrected frame the boxes are given in
// (the page itself when the run made no correction).
render::Page straightenedTruth(const render::Page& page, const Run& run, int scale);

// A line is found when one box covers at least 80 % of it and is at most twice its area.
Figures measure(const render::Page& page, const Run& run, bool vertical);

}  // namespace vantrel::detect_test
