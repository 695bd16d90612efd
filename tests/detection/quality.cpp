#include "quality.h"

#include <cmath>
#include <sstream>

#include "mt_distortion.h"

namespace vantrel::detect_test {

namespace {

cv::Rect lineRect(const render::LineTruth& l)
{
    const auto [x0, y0, x1, y1] = render::quadBounds(l.box);
    return cv::Rect(cv::Point(static_cast<int>(x0 + 0.5), static_cast<int>(y0 + 0.5)),
                    cv::Point(static_cast<int>(x1 + 0.5), static_cast<int>(y1 + 0.5)));
}

// Page position whose corrected sample falls on source point p.
cv::Point2d affineInverse(const MT_AFFINE_MAP& m, cv::Point2d p)
{
    int64_t X0, Y0, Xx, Yx, Xy, Yy;
    mt_affine_sample(&m, 0, 0, &X0, &Y0);
    mt_affine_sample(&m, 1024, 0, &Xx, &Yx);
    mt_affine_sample(&m, 0, 1024, &Xy, &Yy);
    const double a = (Xx - X0) / 1024.0 / 1024, b = (Xy - X0) / 1024.0 / 1024;
    const double c = (Yx - Y0) / 1024.0 / 1024, d = (Yy - Y0) / 1024.0 / 1024;
    const double u = p.x - X0 / 1024.0, v = p.y - Y0 / 1024.0, det = a * d - b * c;
    return {(d * u - b * v) / det, (a * v - c * u) / det};
}

cv::Point2d projInverse(const MT_PROJ_MAP& m, int H, cv::Point2d p)
{
    int best = -1;
    double bestGap = 1e18;
    for (int x = 0; x < m.W; ++x) {
        int64_t X, Y;
        if (!mt_proj_sample(&m, x, 0, &X, &Y)) continue;
        const double gap = std::abs(X / 4.0 - p.x);
        if (gap < bestGap) bestGap = gap, best = x;
    }
    if (best < 0) return p;
    int64_t X, Y0, Y1;
    mt_proj_sample(&m, best, 0, &X, &Y0);
    mt_proj_sample(&m, best, H, &X, &Y1);
    const double step = (Y1 - Y0) / 4.0 / H;
    return {static_cast<double>(best), step != 0 ? (p.y - Y0 / 4.0) / step : p.y};
}

}  // namespace

render::Page straightenedTruth(const render::Page& page, const Run& run, int scale)
{
    render::Page out;
    out.lines = page.lines;
    MT_AFFINE_MAP am;
    MT_PROJ_MAP pm;
    const bool affine = run.correction == 1 && mt_affine_map(run.affine.data(), page.image.cols, scale, &am) == 0;
    const bool proj = run.correction == 2 && mt_proj_map(run.apex.data(), page.image.cols, &pm) == 0;
    for (auto& l : out.lines)
        for (auto& p : l.box) {
            if (affine) p = affineInverse(am, p);
            if (proj) p = projInverse(pm, page.image.rows, p);
        }
    return out;
}

void Figures::add(const Figures& o)
{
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
    verticalFound += o.verticalFound;
    verticalWhole += o.verticalWhole;
}

std::string Figures::text() const
{
    std::ostringstream s;
    s << "pages " << pages << ", lines found " << found << "/" << lines << " (" << (lines ? 100.0 * found / lines : 0.0)
      << " %), stray boxes " << strayBoxes << "/" << boxes << " (" << (boxes ? 100.0 * strayBoxes / boxes : 0.0)
      << " %), vertical pages as 32 " << verticalRight << "/" << verticalPages << ", light-on-dark lines as colour 2 "
      << darkRight << "/" << darkLines << ", pages without direction " << undecided
      << ", vertical lines with both ends in the box " << verticalWhole << "/" << verticalFound;
    return s.str();
}

Figures measure(const render::Page& page, const Run& run, bool vertical)
{
    Figures f;
    f.pages = 1;
    if (vertical) {
        f.verticalPages = 1;
        f.verticalRight = run.direction == 32;
    }
    f.undecided = run.direction != 16 && run.direction != 32;
    std::vector<cv::Rect> truth;
    for (const auto& l : page.lines)
        truth.push_back(lineRect(l));
    f.boxes = static_cast<int>(run.boxes.size());
    for (const auto& b : run.boxes) {
        bool touches = false;
        for (const auto& t : truth)
            touches = touches || (b.rect() & t).area() > 0;
        f.strayBoxes += !touches;
    }
    for (size_t i = 0; i < truth.size(); ++i) {
        const cv::Rect t = truth[i];
        bool found = false, dark = false, whole = false;
        for (const auto& b : run.boxes) {
            const cv::Rect r = b.rect();
            if ((r & t).area() * 10 >= t.area() * 8 && r.area() <= 2 * t.area()) {
                found = true;
                dark = dark || b.colour == 2;
                whole = whole || (r.y <= t.y && r.y + r.height >= t.y + t.height);
            }
        }
        ++f.lines;
        f.found += found;
        if (found && page.lines[i].direction == render::Direction::Vertical) {
            ++f.verticalFound;
            f.verticalWhole += whole;
        }
        if (page.lines[i].colour == 2 && found) {
            ++f.darkLines;
            f.darkRight += dark;
        }
    }
    return f;
}

}  // namespace vantrel::detect_test
