#include "quality.h"

#include <sstream>

namespace vantrel::detect_test {

namespace {

cv::Rect lineRect(const render::LineTruth& l) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& p : l.box) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return cv::Rect(cv::Point(static_cast<int>(x0 + 0.5), static_cast<int>(y0 + 0.5)),
                    cv::Point(static_cast<int>(x1 + 0.5), static_cast<int>(y1 + 0.5)));
}

}  // namespace

void Figures::add(const Figures& o) {
    lines += o.lines;
    found += o.found;
    boxes += o.boxes;
    strayBoxes += o.strayBoxes;
    pages += o.pages;
    verticalPages += o.verticalPages;
    verticalRight += o.verticalRight;
    darkLines += o.darkLines;
    darkRight += o.darkRight;
    undecided += o.undecided;
}

std::string Figures::text() const {
    std::ostringstream s;
    s << "pages " << pages << ", lines found " << found << "/" << lines << " ("
      << (lines ? 100.0 * found / lines : 0.0) << " %), stray boxes " << strayBoxes << "/" << boxes << " ("
      << (boxes ? 100.0 * strayBoxes / boxes : 0.0) << " %), vertical pages as 32 " << verticalRight << "/"
      << verticalPages << ", light-on-dark lines as colour 2 " << darkRight << "/" << darkLines
      << ", pages without direction " << undecided;
    return s.str();
}

Figures measure(const render::Page& page, const Run& run, bool vertical) {
    Figures f;
    f.pages = 1;
    if (vertical) {
        f.verticalPages = 1;
        f.verticalRight = run.direction == 32;
    }
    f.undecided = run.direction != 16 && run.direction != 32;
    std::vector<cv::Rect> truth;
    for (const auto& l : page.lines) truth.push_back(lineRect(l));
    f.boxes = static_cast<int>(run.boxes.size());
    for (const auto& b : run.boxes) {
        bool touches = false;
        for (const auto& t : truth) touches = touches || (b.rect() & t).area() > 0;
        f.strayBoxes += !touches;
    }
    for (size_t i = 0; i < truth.size(); ++i) {
        const cv::Rect t = truth[i];
        bool found = false, dark = false;
        for (const auto& b : run.boxes) {
            const cv::Rect r = b.rect();
            if ((r & t).area() * 10 >= t.area() * 8 && r.area() <= 2 * t.area()) {
                found = true;
                dark = dark || b.colour == 2;
            }
        }
        ++f.lines;
        f.found += found;
        if (page.lines[i].colour == 2 && found) {
            ++f.darkLines;
            f.darkRight += dark;
        }
    }
    return f;
}

}  // namespace vantrel::detect_test
