// Grey pages of text lines with ground truth, and their photo-like degradations.
#pragma once

#include "render/font.h"

#include <array>
#include <cstdint>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace vantrel::render {

// Opened fonts by registry id; one set per thread.
class FontSet {
public:
    explicit FontSet(std::string root = defaultFontRoot()) : root_(std::move(root)) {}
    // Null (and *error set) when the id is unknown, the file is missing or the font is refused.
    Font* get(const std::string& id, std::string* error);

private:
    std::string root_;
    std::map<std::string, std::unique_ptr<Font>> fonts_;
};

// Thin strokes made thinner, as a face of high stroke contrast looks at small sizes: strokes
// thinner than `fraction` of the line's stem width keep `keep` of their coverage (broken or gone
// once binarised), the thicker ones stay as they are. fraction 0: no change.
struct HairlineThinning {
    double fraction = 0.0;
    double keep = 0.5;
};

// Typical stem width of a coverage image in pixels: the median run of ink (coverage >= 128)
// along the rows; 0 without ink.
int stemWidth(const cv::Mat& coverage);
// Applies the thinning to a coverage image (CV_8U, 0 no ink .. 255 full ink) in place.
void thinHairlines(cv::Mat& coverage, const HairlineThinning& t);
// Share of a coverage image's ink (in 1/1000) that the thinning's fraction takes for thin strokes.
int hairlineShare(const cv::Mat& coverage, double fraction);

struct LineSpec {
    std::string text;    // UTF-8
    std::string font;    // registry id
    int pixelSize = 32;  // em size in pixels
    Direction direction = Direction::Horizontal;
    // Shaped as a horizontal line and drawn turned a quarter turn clockwise, so that it reads top
    // to bottom with its letters lying on their right side (a Latin line on a vertical card);
    // its truth direction is Vertical.
    bool sideways = false;
    cv::Point2d position;               // top-left of the line's advance box on the card (as drawn)
    int ink = 25;                       // grey of the text
    int ground = -1;                    // grey of a band behind the line; -1: none
    std::string field;                  // card field the line shows ("NAME", "TEL", ...), "" for none
    std::vector<std::string> features;  // shaping features over the defaults ("liga=1", "vert=0")
    HairlineThinning hairlines;         // thin strokes thinned further
};

// Applied in this order: table margin, quarter turn, rotation and keystone,
// contrast and gamma, inversion, blur, noise, salt and pepper, JPEG round trip.
struct Degradation {
    uint64_t seed = 1;
    int margin = 0;             // darker table around the card, pixels on each side
    int surround = 80;          // grey of that table
    int quarterTurns = 0;       // clockwise, 0..3
    double rotation = 0.0;      // degrees, clockwise
    double keystone = 0.0;      // top edge shorter by this fraction of the width (negative: bottom edge)
    double keystoneSide = 0.0;  // left edge shorter by this fraction of the height (negative: right edge)
    double contrast = 1.0;      // range kept around mid grey
    double gamma = 1.0;
    bool invert = false;      // light text on a dark ground
    double blur = 0.0;        // Gaussian sigma in pixels
    double noise = 0.0;       // Gaussian sigma in grey levels
    double saltPepper = 0.0;  // fraction of pixels set to black or white
    int jpegQuality = 0;      // 0: no JPEG round trip
};

// Random photo-like degradations in the trainer's ranges, from one seed.
Degradation photoDegradation(uint64_t seed, double maxRotation = 1.0, double invertShare = 0.1);

// Ink that is not text: a logo disc, a rule under a line, a thin frame round the card.
struct Shape {
    enum class Kind { Disc, Rule, Frame };
    Kind kind = Kind::Rule;
    cv::Rect box;  // the disc's bounding square, the rule's extent, the frame's outer edge
    int grey = 25;
    int thickness = 2;  // of the frame
};

struct PageSpec {
    int width = 1000;
    int height = 600;
    int background = 235;
    std::vector<LineSpec> lines;
    std::vector<Shape> shapes;  // drawn under the text
    Degradation degradation;
};

// Corners of the upright text: top-left, top-right, bottom-right, bottom-left, in page pixels
// (pixel centres at integer coordinates, so an ink box [x0, x1] spans x0 - 0.5 .. x1 + 0.5).
using Quad = std::array<cv::Point2d, 4>;

struct CharTruth {
    char32_t code = 0;
    bool blank = true;  // no ink: box is the advance cell
    Quad box;           // tight box of the character's ink
    Quad cell;          // the advance cell the shaper gave the character
};

struct LineTruth {
    std::string text;
    std::string field;
    std::string font;
    int pixelSize = 0;
    int colour = 1;                               // 1 dark on light, 2 light on dark
    Direction direction = Direction::Horizontal;  // writing direction on the upright card
    bool sideways = false;  // horizontal text turned a quarter turn clockwise (direction Vertical)
    Quad box;
    std::vector<CharTruth> chars;
};

struct Page {
    cv::Mat image;  // CV_8U
    std::vector<LineTruth> lines;
    cv::Matx33d transform;  // upright card pixels to page pixels
    int quarterTurns = 0;
};

constexpr int kMaxPageSide = 8192;

// Renders every line onto the card, degrades it and maps the truth. False (and *error) when a
// font cannot be opened, has no glyph for a character, or the page is empty or larger than
// kMaxPageSide on a side (margin included).
bool renderPage(const PageSpec& pageSpec, FontSet& fonts, Page* page, std::string* error);

// Ink coverage of one line on the rendered page's pixel grid (0 none .. 255 full), through the
// page's geometry only (margin, turn, rotation, keystone): what a detected box should hold.
bool lineInkMask(const PageSpec& pageSpec, int line, FontSet& fonts, cv::Mat* mask, std::string* error);

// One line on a page just large enough for it plus padding on each side.
bool renderLinePage(LineSpec line, int padding, int background, const Degradation& degradation, FontSet& fonts,
                    Page* page, std::string* error);

// Degrades an image; *transform receives the map from input to output pixel coordinates.
cv::Mat degrade(const cv::Mat& image, int background, const Degradation& d, cv::Matx33d* transform);

cv::Point2d mapPoint(const cv::Matx33d& t, cv::Point2d p);

// True when p lies inside the quad grown by `grow` pixels on every side.
bool quadContains(const Quad& q, cv::Point2d p, double grow = 0.0);

// Smallest upright rectangle holding the quad's corners, by its edges.
struct QuadBounds {
    double x0, y0, x1, y1;
};
QuadBounds quadBounds(const Quad& q);

}  // namespace vantrel::render
