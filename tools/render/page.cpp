/*
 * Renders page specs into grey images and maps their ground truth into the final image's
 * coordinates. renderPage validates the size, draws the shapes, shapes every line and paints its
 * ground band, then blends each line's coverage in its ink grey. It then calls degrade, which
 * builds a 3x3 transform from card pixels to output pixels, step by geometric step, while it warps
 * and spoils the image. Line and character boxes are mapped through that transform. FontSet caches
 * opened fonts by id; lineInkMask and renderLinePage build derived specs and go through
 * renderPage; stemWidth, thinHairlines and hairlineShare share thinStrokes' morphological opening.
 */
#include "render/page.h"

#include "render/rng.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace vantrel::render {

// A cached font is returned first. A failed lookup or open caches nothing, so a later call tries
// again. The returned pointer lives as long as the set, because the map owns the Font through its
// unique_ptr.
Font* FontSet::get(const std::string& id, std::string* error)
{
    auto it = fonts_.find(id);
    if (it != fonts_.end()) {
        return it->second.get();
    }
    const FontInfo* info = findFont(id);
    if (!info) {
        if (error) {
            *error = "unknown font: " + id;
        }
        return nullptr;
    }
    std::unique_ptr<Font> font = Font::open(*info, error, root_);
    if (!font) {
        return nullptr;
    }
    Font* raw = font.get();
    fonts_.emplace(id, std::move(font));
    return raw;
}

// Homogeneous mapping with the perspective divide; for affine maps v[2] is 1.
cv::Point2d mapPoint(const cv::Matx33d& t, cv::Point2d p)
{
    const cv::Vec3d v = t * cv::Vec3d(p.x, p.y, 1.0);
    return {v[0] / v[2], v[1] / v[2]};
}

QuadBounds quadBounds(const Quad& q)
{
    // Starts from the first corner so that no sentinel values are needed.
    double x0 = q[0].x, y0 = q[0].y, x1 = q[0].x, y1 = q[0].y;
    for (const cv::Point2d& p : q) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1, y1};
}

// The shoelace sum fixes the quad's orientation. Each edge then gives p's signed distance,
// positive inside. Example: quad (0,0),(10,0),(10,10),(0,10) sums to 200, sign +1; for p = (5,-1)
// the top edge gives side -1, so p is outside with grow 0 and inside with grow 1.
bool quadContains(const Quad& q, cv::Point2d p, double grow)
{
    double area = 0.0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d& a = q[i];
        const cv::Point2d& b = q[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    const double sign = area >= 0 ? 1.0 : -1.0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d a = q[i];
        const cv::Point2d b = q[(i + 1) % 4];
        const cv::Point2d e = b - a;
        const double len = std::hypot(e.x, e.y);
        // A repeated corner makes a zero-length edge, which has no direction to test against.
        if (len == 0.0) {
            continue;
        }
        // Positive inside for a quad of either orientation.
        const double side = sign * (e.x * (p.y - a.y) - e.y * (p.x - a.x)) / len;
        if (side < -grow) {
            return false;
        }
    }
    return true;
}

namespace {

// Corners top-left, top-right, bottom-right, bottom-left.
Quad rectQuad(const cv::Rect2d& r)
{
    return {cv::Point2d(r.x, r.y), cv::Point2d(r.x + r.width, r.y), cv::Point2d(r.x + r.width, r.y + r.height),
            cv::Point2d(r.x, r.y + r.height)};
}

// The corners in the text's own order: a sideways line's text has its top-left at the top right.
Quad textQuad(const cv::Rect2d& r, bool sideways)
{
    const Quad q = rectQuad(r);
    return sideways ? Quad{q[1], q[2], q[3], q[0]} : q;
}

// A quarter turn clockwise of a box whose pixel i spans [i, i + 1]: (x, y) -> (1 - y, x).
cv::Rect2d turnBox(const cv::Rect2d& r)
{
    // Boxes are relative to the line's origin. Example: y -10..2 with height 12 becomes x 1 -
    // (-10) - 12 = -1, width 12.
    return {1.0 - r.y - r.height, r.x, r.height, r.width};
}
cv::Rect turnBox(const cv::Rect& r)
{
    return {1 - r.y - r.height, r.x, r.height, r.width};
}

// The line as drawn: shaped in its direction, or shaped horizontally and turned when sideways.
RenderedLine shapeLine(Font& font, const LineSpec& ls)
{
    // Thinning comes before the turn, so stemWidth measures ink runs along the rows of the upright
    // horizontal line.
    RenderedLine line = font.renderLine(fromUtf8(ls.text), ls.pixelSize,
                                        ls.sideways ? Direction::Horizontal : ls.direction, ls.features);
    thinHairlines(line.coverage, ls.hairlines);
    if (!ls.sideways) {
        return line;
    }
    // cv::rotate is not called on an empty coverage, as a line without ink has.
    if (!line.coverage.empty()) {
        cv::rotate(line.coverage, line.coverage, cv::ROTATE_90_CLOCKWISE);
    }
    line.inkBox = turnBox(line.inkBox);
    line.layoutBox = turnBox(line.layoutBox);
    for (CharBox& c : line.chars) {
        c.ink = turnBox(c.ink);
        c.cell = turnBox(c.cell);
    }
    line.direction = Direction::Vertical;
    return line;
}

// The part of the coverage that strokes thinner than the thinning's fraction of the stem width
// hold: the coverage less its opening by a square of that side (at least 2, at most the stem).
cv::Mat thinStrokes(const cv::Mat& coverage, double fraction, cv::Mat* thick)
{
    // An empty result means no change and leaves *thick untouched; both callers test for it.
    // Example with stem 6: fraction 0.5 gives side 3, fraction 0.1 rounds to 1 and is raised to 2,
    // fraction 2 is capped at 6.
    const int stem = stemWidth(coverage);
    if (stem < 2 || fraction <= 0.0) {
        return {};
    }
    const int side = std::clamp(int(std::lround(fraction * stem)), 2, stem);
    // Erosion over the square right and below, dilation over the square left and above: an even
    // side shifts nothing.
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {side, side});
    cv::Mat eroded;
    // The zero border lets ink touching the image edge erode like ink beside blank pixels.
    cv::erode(coverage, eroded, square, cv::Point(0, 0), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::dilate(eroded, *thick, square, cv::Point(side - 1, side - 1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    // Grey opening never exceeds its input, so the CV_8U difference stays non-negative.
    return coverage - *thick;
}

// Pixel box to its outline in pixel-centre coordinates.
cv::Rect2d pixelOutline(const cv::Rect& r)
{
    // Example: pixels 3 and 4, box (3, 4, 2, 2), span 2.5..4.5, giving (2.5, 3.5, 2, 2).
    return {r.x - 0.5, r.y - 0.5, double(r.width), double(r.height)};
}

Quad mapQuad(const cv::Matx33d& t, const Quad& q)
{
    Quad out;
    for (int i = 0; i < 4; ++i) {
        out[i] = mapPoint(t, q[i]);
    }
    return out;
}

// Matrices that move pixel coordinates as cv::rotate moves the pixels, for an image of the given
// size before turning. One turn maps (x, y) to (height - 1 - y, x): in a 4x3 image, pixel (0,0)
// goes to (2,0).
cv::Matx33d quarterTurn(int turns, int width, int height)
{
    switch (turns & 3) {
    case 1:
        return {0, -1, double(height - 1), 1, 0, 0, 0, 0, 1};
    case 2:
        return {-1, 0, double(width - 1), 0, -1, double(height - 1), 0, 0, 1};
    case 3:
        return {0, 1, 0, -1, 0, double(width - 1), 0, 0, 1};
    default:
        return cv::Matx33d::eye();
    }
}

// Rotation about the centre and keystone, as one projective map of the image corners.
cv::Matx33d warpMatrix(const Degradation& d, int width, int height)
{
    // Keystone pulls one pair of corners inward. Example: width 1001, keystone 0.2 gives w = 1000,
    // kx = 100, so the top corners move to x 100 and 900 and the top edge is 800, 20% shorter.
    // Clamping to ±0.5 keeps at least half of the edge.
    const double w = width - 1, h = height - 1;
    std::vector<cv::Point2f> src = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    std::vector<cv::Point2d> dst = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const double kx = std::clamp(d.keystone, -0.5, 0.5) * w / 2.0;
    if (kx > 0) {
        dst[0].x += kx;
        dst[1].x -= kx;
    } else {
        dst[3].x -= kx;
        dst[2].x += kx;
    }
    const double ky = std::clamp(d.keystoneSide, -0.5, 0.5) * h / 2.0;
    if (ky > 0) {
        dst[0].y += ky;
        dst[3].y -= ky;
    } else {
        dst[1].y -= ky;
        dst[2].y += ky;
    }
    // The moved corners turn about the centre; with y pointing down, positive degrees turn
    // clockwise on screen.
    const double a = d.rotation * CV_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const cv::Point2d centre(w / 2.0, h / 2.0);
    std::vector<cv::Point2f> dstf;
    for (const cv::Point2d& p : dst) {
        const cv::Point2d v = p - centre;
        dstf.emplace_back(float(centre.x + c * v.x - s * v.y), float(centre.y + s * v.x + c * v.y));
    }
    cv::Mat m = cv::getPerspectiveTransform(src, dstf);
    return cv::Matx33d(m);
}

}  // namespace

cv::Mat degrade(const cv::Mat& image, int background, const Degradation& d, cv::Matx33d* transform)
{
    // t gains each geometric step by left multiplication, so it maps input pixels to the current
    // image at every stage. The clone leaves the caller's image untouched.
    cv::Matx33d t = cv::Matx33d::eye();
    cv::Mat img = image.clone();
    // Fill grey for the warp: the card's background, or the table's grey once a margin surrounds
    // the card.
    int border = background;
    const int margin = std::clamp(d.margin, 0, kMaxPageSide);
    if (margin > 0) {
        cv::copyMakeBorder(img, img, margin, margin, margin, margin, cv::BORDER_CONSTANT, cv::Scalar(d.surround));
        t = cv::Matx33d(1, 0, margin, 0, 1, margin, 0, 0, 1) * t;
        border = d.surround;
    }
    // Negative turns wrap: -1 becomes 3.
    const int turns = ((d.quarterTurns % 4) + 4) % 4;
    if (turns != 0) {
        t = quarterTurn(turns, img.cols, img.rows) * t;
        static const cv::RotateFlags flags[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180,
                                                cv::ROTATE_90_COUNTERCLOCKWISE};
        cv::rotate(img, img, flags[turns - 1]);
    }
    // A one-pixel side would make source corners coincide, and the warp needs four distinct
    // corners.
    if ((d.rotation != 0.0 || d.keystone != 0.0 || d.keystoneSide != 0.0) && img.cols > 1 && img.rows > 1) {
        const cv::Matx33d w = warpMatrix(d, img.cols, img.rows);
        cv::Mat out;
        cv::warpPerspective(img, out, cv::Mat(w), img.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(border));
        img = out;
        t = w * t;
    }
    if (d.contrast != 1.0 || d.gamma != 1.0 || d.invert) {
        cv::Mat lut(1, 256, CV_8U);
        for (int v = 0; v < 256; ++v) {
            // Contrast scales about mid grey; then gamma applies on 0..1 (skipped when not
            // positive); then inversion. Example: contrast 0.5 takes 25 to 127.5 - 51.25 = 76.25,
            // stored as 76.
            double x = 127.5 + (v - 127.5) * d.contrast;
            x = std::clamp(x, 0.0, 255.0);
            if (d.gamma != 1.0 && d.gamma > 0.0) {
                x = 255.0 * std::pow(x / 255.0, d.gamma);
            }
            if (d.invert) {
                x = 255.0 - x;
            }
            lut.at<uint8_t>(v) = cv::saturate_cast<uint8_t>(std::lround(x));
        }
        cv::LUT(img, lut, img);
    }
    if (d.blur > 0.0) {
        // The replicated border keeps the edges from darkening.
        cv::GaussianBlur(img, img, cv::Size(0, 0), d.blur, d.blur, cv::BORDER_REPLICATE);
    }
    if (d.noise > 0.0) {
        // XORing the seed with different constants gives noise and salt different streams from one
        // seed.
        Rng rng(d.seed ^ 0x6E6F697365ull);
        for (int y = 0; y < img.rows; ++y) {
            uint8_t* row = img.ptr<uint8_t>(y);
            for (int x = 0; x < img.cols; ++x) {
                row[x] = cv::saturate_cast<uint8_t>(std::lround(row[x] + d.noise * rng.normal()));
            }
        }
    }
    if (d.saltPepper > 0.0) {
        Rng rng(d.seed ^ 0x73616C74ull);
        for (int y = 0; y < img.rows; ++y) {
            uint8_t* row = img.ptr<uint8_t>(y);
            for (int x = 0; x < img.cols; ++x) {
                const double u = rng.uniform();
                // One draw decides both whether and which. With saltPepper 0.02, u < 0.01 gives
                // black and 0.01..0.02 gives white.
                if (u < d.saltPepper) {
                    row[x] = u < d.saltPepper / 2 ? 0 : 255;
                }
            }
        }
    }
    if (d.jpegQuality > 0) {
        std::vector<uint8_t> bytes;
        // When encoding yields nothing or the decoded size differs, the image stays as it was
        // before the round trip.
        cv::imencode(".jpg", img, bytes, {cv::IMWRITE_JPEG_QUALITY, std::clamp(d.jpegQuality, 1, 100)});
        cv::Mat decoded = bytes.empty() ? cv::Mat() : cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
        if (decoded.size() == img.size()) {
            img = decoded;
        }
    }
    if (transform) {
        *transform = t;
    }
    return img;
}

// The values come from one Rng in a fixed order, so reordering the draws would change what each
// seed yields. Margin, turns, keystone and salt stay at their defaults.
Degradation photoDegradation(uint64_t seed, double maxRotation, double invertShare)
{
    Rng rng(seed);
    Degradation d;
    d.seed = rng.next();
    d.blur = rng.uniform(0.5, 1.5);
    d.noise = rng.uniform(2.0, 8.0);
    d.jpegQuality = 50 + int(rng.below(41));
    d.contrast = rng.uniform(0.4, 1.0);
    d.gamma = rng.uniform(0.8, 1.25);
    d.rotation = rng.uniform(-maxRotation, maxRotation);
    d.invert = rng.uniform() < invertShare;
    return d;
}

bool renderPage(const PageSpec& pageSpec, FontSet& fonts, Page* page, std::string* error)
{
    // A negative margin counts as 0. The card plus twice the margin must fit in kMaxPageSide: with
    // margin 100, width may be at most 7992.
    const int margin = std::max(pageSpec.degradation.margin, 0);
    if (margin > kMaxPageSide || pageSpec.width < 1 || pageSpec.height < 1 ||
        pageSpec.width > kMaxPageSide - 2 * margin || pageSpec.height > kMaxPageSide - 2 * margin) {
        if (error) {
            *error = "page size out of range";
        }
        return false;
    }
    cv::Mat card(pageSpec.height, pageSpec.width, CV_8U, cv::Scalar(pageSpec.background));
    struct Placed {
        RenderedLine line;
        cv::Point offset;
        int ground;
    };
    for (const Shape& sh : pageSpec.shapes) {
        const cv::Scalar grey(std::clamp(sh.grey, 0, 255));
        switch (sh.kind) {
        case Shape::Kind::Disc:
            cv::ellipse(card, (sh.box.tl() + sh.box.br()) / 2, sh.box.size() / 2, 0, 0, 360, grey, cv::FILLED,
                        cv::LINE_AA);
            break;
        case Shape::Kind::Rule:
            // The rule's box is clipped to the card first, since a Mat region may not reach
            // outside it; the disc and frame drawers clip by themselves.
            card(sh.box & cv::Rect(0, 0, card.cols, card.rows)).setTo(grey);
            break;
        case Shape::Kind::Frame:
            cv::rectangle(card, sh.box, grey, std::max(1, sh.thickness), cv::LINE_8);
            break;
        }
    }
    // Every line is shaped and its band painted before any ink is blended, so no band can cover an
    // earlier line's text.
    std::vector<Placed> placed;
    for (const LineSpec& ls : pageSpec.lines) {
        Font* font = fonts.get(ls.font, error);
        if (!font) {
            return false;
        }
        RenderedLine line = shapeLine(*font, ls);
        // One missing glyph fails the whole page, rather than leaving a gap in the truth.
        if (line.missingGlyphs > 0) {
            if (error) {
                *error = "font " + ls.font + " has no glyph for a character of: " + ls.text;
            }
            return false;
        }
        // A whole-pixel offset lands coverage pixels on card pixels. Example: position.x 100.6
        // with layoutBox.x -0.2 gives 100.8, rounded to 101.
        const cv::Point offset(int(std::lround(ls.position.x - line.layoutBox.x)),
                               int(std::lround(ls.position.y - line.layoutBox.y)));
        // Without a band, the page background serves as the ground for the colour decision below.
        const int ground = ls.ground >= 0 ? std::clamp(ls.ground, 0, 255) : pageSpec.background;
        if (ls.ground >= 0) {
            // A band a quarter em wider than the line's advance box on every side.
            const int pad = std::max(2, ls.pixelSize / 4);
            cv::Rect band(
                int(std::floor(line.layoutBox.x)) + offset.x - pad, int(std::floor(line.layoutBox.y)) + offset.y - pad,
                int(std::ceil(line.layoutBox.width)) + 2 * pad, int(std::ceil(line.layoutBox.height)) + 2 * pad);
            // The band also takes in ink that overhangs the advance box.
            band |= line.inkBox + offset;
            card(band & cv::Rect(0, 0, card.cols, card.rows)).setTo(cv::Scalar(ground));
        }
        placed.push_back({std::move(line), offset, ground});
    }
    // placed[i] matches pageSpec.lines[i], since each line either adds one entry or ends the call.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        const int inkGrey = std::clamp(pageSpec.lines[i].ink, 0, 255);
        const cv::Rect target = p.line.inkBox + p.offset;
        const cv::Rect clipped = target & cv::Rect(0, 0, card.cols, card.rows);
        for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
            uint8_t* row = card.ptr<uint8_t>(y);
            const uint8_t* cov = p.line.coverage.ptr<uint8_t>(y - target.y);
            for (int x = clipped.x; x < clipped.x + clipped.width; ++x) {
                const int a = cov[x - target.x];
                if (a == 0) {
                    continue;
                }
                // Coverage a blends ink over the card with rounding. Example: card 235, ink 25, a
                // 128 gives (29845 + 3200 + 127) / 255 = 130.
                row[x] = uint8_t((row[x] * (255 - a) + inkGrey * a + 127) / 255);
            }
        }
    }

    Page out;
    out.image = degrade(card, pageSpec.background, pageSpec.degradation, &out.transform);
    out.quarterTurns = ((pageSpec.degradation.quarterTurns % 4) + 4) % 4;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        const LineSpec& ls = pageSpec.lines[i];
        LineTruth lt;
        lt.text = ls.text;
        lt.field = ls.field;
        lt.font = ls.font;
        lt.pixelSize = ls.pixelSize;
        lt.direction = ls.sideways ? Direction::Vertical : ls.direction;
        lt.sideways = ls.sideways;
        // Example: ink 25 on ground 235 is dark text, colour 1; with inversion it becomes 2.
        const bool darkText = std::clamp(ls.ink, 0, 255) < p.ground;
        lt.colour = (darkText != pageSpec.degradation.invert) ? 1 : 2;
        lt.box = mapQuad(out.transform, textQuad(pixelOutline(p.line.inkBox + p.offset), ls.sideways));
        for (const CharBox& c : p.line.chars) {
            CharTruth ct;
            ct.code = c.code;
            // A character without ink takes its advance cell as its box.
            ct.blank = c.ink.empty();
            // The cell is already fractional; the same half-pixel shift as pixelOutline puts it in
            // pixel-centre coordinates.
            const cv::Rect2d cell(c.cell.x + p.offset.x - 0.5, c.cell.y + p.offset.y - 0.5, c.cell.width,
                                  c.cell.height);
            ct.cell = mapQuad(out.transform, textQuad(cell, ls.sideways));
            ct.box = ct.blank ? ct.cell : mapQuad(out.transform, textQuad(pixelOutline(c.ink + p.offset), ls.sideways));
            lt.chars.push_back(ct);
        }
        out.lines.push_back(std::move(lt));
    }
    *page = std::move(out);
    return true;
}

// Renders the line alone, full ink on black with no band or shapes, through only the page's
// geometric steps. The fields not copied stay zero, so no blur, noise or JPEG touches it; the
// margin is black; the image equals the line's coverage on the page grid.
bool lineInkMask(const PageSpec& pageSpec, int line, FontSet& fonts, cv::Mat* mask, std::string* error)
{
    if (line < 0 || line >= int(pageSpec.lines.size())) {
        if (error) {
            *error = "no such line";
        }
        return false;
    }
    PageSpec alone;
    alone.width = pageSpec.width;
    alone.height = pageSpec.height;
    alone.background = 0;
    alone.lines = {pageSpec.lines[line]};
    alone.lines[0].ink = 255;
    alone.lines[0].ground = -1;
    const Degradation& d = pageSpec.degradation;
    alone.degradation.margin = d.margin;
    alone.degradation.surround = 0;
    alone.degradation.quarterTurns = d.quarterTurns;
    alone.degradation.rotation = d.rotation;
    alone.degradation.keystone = d.keystone;
    alone.degradation.keystoneSide = d.keystoneSide;
    Page page;
    if (!renderPage(alone, fonts, &page, error)) {
        return false;
    }
    *mask = page.image;
    return true;
}

// A run still open at a row's end is closed by the pass at x == cols. For an even count
// nth_element takes the upper middle: runs {2, 3, 3, 7} give 3.
int stemWidth(const cv::Mat& coverage)
{
    std::vector<int> runs;
    for (int y = 0; y < coverage.rows; ++y) {
        const uint8_t* row = coverage.ptr<uint8_t>(y);
        int run = 0;
        for (int x = 0; x <= coverage.cols; ++x) {
            if (x < coverage.cols && row[x] >= 128) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
    }
    if (runs.empty()) {
        return 0;
    }
    std::nth_element(runs.begin(), runs.begin() + long(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

void thinHairlines(cv::Mat& coverage, const HairlineThinning& t)
{
    if (coverage.empty() || t.fraction <= 0.0) {
        return;
    }
    cv::Mat thick;
    const cv::Mat thin = thinStrokes(coverage, t.fraction, &thick);
    if (thin.empty()) {
        return;
    }
    // thick + keep * thin, saturated to 0..255; keep 0 removes the thin strokes entirely.
    cv::addWeighted(thick, 1.0, thin, std::clamp(t.keep, 0.0, 1.0), 0.0, coverage);
}

int hairlineShare(const cv::Mat& coverage, double fraction)
{
    if (coverage.empty()) {
        return 0;
    }
    cv::Mat thick;
    const cv::Mat thin = thinStrokes(coverage, fraction, &thick);
    const double all = cv::sum(coverage)[0];
    // Per mille: thin ink 30000 out of 200000 gives 150. No ink or no stem of at least 2 gives 0.
    return thin.empty() || all <= 0.0 ? 0 : int(std::lround(1000.0 * cv::sum(thin)[0] / all));
}

// line is taken by value so that its position can be set here.
bool renderLinePage(LineSpec line, int padding, int background, const Degradation& degradation, FontSet& fonts,
                    Page* page, std::string* error)
{
    Font* font = fonts.get(line.font, error);
    if (!font) {
        return false;
    }
    const RenderedLine shaped = shapeLine(*font, line);
    // The union of advance and ink boxes keeps overhanging ink inside the page.
    cv::Rect2d box = shaped.layoutBox;
    if (!shaped.inkBox.empty()) {
        box |= cv::Rect2d(shaped.inkBox);
    }
    PageSpec pageSpec;
    pageSpec.width = int(std::ceil(box.width)) + 2 * padding;
    pageSpec.height = int(std::ceil(box.height)) + 2 * padding;
    pageSpec.background = background;
    pageSpec.degradation = degradation;
    // Puts the union's top-left at (padding, padding). Example: layoutBox.x 0 and inkBox.x -3 give
    // box.x -3, so position.x = padding + 3.
    line.position = cv::Point2d(padding + (shaped.layoutBox.x - box.x), padding + (shaped.layoutBox.y - box.y));
    pageSpec.lines.push_back(std::move(line));
    return renderPage(pageSpec, fonts, page, error);
}

}  // namespace vantrel::render
