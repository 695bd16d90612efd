// One opened font face: shaping with HarfBuzz, rasterising with FreeType.
#pragma once

#include "render/font_registry.h"

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::render {

// Values as the detector reports them.
enum class Direction { Horizontal = 16, Vertical = 32 };

struct CharBox {
    char32_t code = 0;
    cv::Rect ink;     // tight box of the character's ink; empty for a blank
    cv::Rect2d cell;  // the advance cell the shaper gave the character
};

// A line in its own coordinates: the pen starts at (0, 0), y grows downwards.
// Horizontal lines have their baseline on y = 0; vertical lines are centred on x = 0.
struct RenderedLine {
    std::u32string text;
    Direction direction = Direction::Horizontal;
    int pixelSize = 0;
    cv::Mat coverage;            // CV_8U, 0 no ink .. 255 full ink, placed at inkBox
    cv::Rect inkBox;             // tight box of all ink
    cv::Rect2d layoutBox;        // advance box (ascender to descender, or one em wide)
    std::vector<CharBox> chars;  // one per code point of text
    int missingGlyphs = 0;       // code points the face has no glyph for
};

// Not shared between threads: each thread opens its own fonts (FontSet).
class Font {
public:
    // Opens a registry font. On failure returns null and sets *error.
    static std::unique_ptr<Font> open(const FontInfo& info, std::string* error,
                                      const std::string& root = defaultFontRoot());
    // Opens an explicit file; only files of the registry are allowed and reserved fonts are refused.
    static std::unique_ptr<Font> openFile(const std::string& path, int faceIndex, std::string* error,
                                          const std::string& root = defaultFontRoot());
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontInfo& info() const { return info_; }
    std::string familyName() const;
    bool hasGlyph(char32_t code) const;

    // Shapes and rasterises one line; pixelSize is the em size in pixels (4..1000).
    // Vertical lines are shaped top to bottom with the 'vert' feature. Ligatures are off;
    // `features` (HarfBuzz feature strings such as "liga=1" or "vert=0") come after those
    // defaults and override them.
    RenderedLine renderLine(std::u32string_view text, int pixelSize, Direction direction,
                            const std::vector<std::string>& features = {});

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl, const FontInfo& info);
    std::unique_ptr<Impl> impl_;
    FontInfo info_;
};

std::u32string fromUtf8(std::string_view s);
std::string toUtf8(std::u32string_view s);

}  // namespace vantrel::render
