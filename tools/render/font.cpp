#include "render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <opencv2/imgproc.hpp>

namespace vantrel::render {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    int size = 0;

    ~Impl()
    {
        if (hbFont) {
            hb_font_destroy(hbFont);
        }
        if (face) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

namespace {

constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

std::string canonical(const std::string& path)
{
    std::error_code ec;
    auto p = std::filesystem::canonical(path, ec);
    return ec ? std::string() : p.string();
}

long floorDiv64(long v)
{
    return v >= 0 ? v / 64 : -((-v + 63) / 64);
}

struct Placed {
    int cluster;
    cv::Rect box;  // ink box in line coordinates
    cv::Mat bitmap;
};

}  // namespace

Font::Font(std::unique_ptr<Impl> impl, const FontInfo& info) : impl_(std::move(impl)), info_(info) {}

Font::~Font() = default;

std::unique_ptr<Font> Font::open(const FontInfo& info, std::string* error, const std::string& root)
{
    return openFile(fontPath(info, root), info.faceIndex, error, root);
}

std::unique_ptr<Font> Font::openFile(const std::string& path, int faceIndex, std::string* error,
                                     const std::string& root)
{
    auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error) {
            *error = why + ": " + path;
        }
        return nullptr;
    };
    const std::string real = canonical(path);
    if (isReservedFontName(path) || (!real.empty() && isReservedFontName(real))) {
        return fail("reserved font refused");
    }
    if (real.empty()) {
        return fail("font file not found");
    }
    const FontInfo* known = findFontByPath(real, faceIndex, root);
    if (!known) {
        return fail("font is not in the allowed list");
    }
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        return fail("FreeType did not start");
    }
    if (FT_New_Face(impl->library, real.c_str(), faceIndex, &impl->face) != 0) {
        return fail("font file could not be read");
    }
    const char* family = impl->face->family_name ? impl->face->family_name : "";
    const char* psName = FT_Get_Postscript_Name(impl->face);
    if (isReservedFontName(family) || (psName && isReservedFontName(psName))) {
        return fail("reserved font refused");
    }
    return std::unique_ptr<Font>(new Font(std::move(impl), *known));
}

std::string Font::familyName() const
{
    return impl_->face->family_name ? impl_->face->family_name : "";
}

bool Font::hasGlyph(char32_t code) const
{
    return FT_Get_Char_Index(impl_->face, code) != 0;
}

RenderedLine Font::renderLine(std::u32string_view text, int pixelSize, Direction direction,
                              const std::vector<std::string>& extraFeatures)
{
    RenderedLine line;
    line.text = std::u32string(text);
    line.direction = direction;
    pixelSize = std::clamp(pixelSize, 4, 1000);
    line.pixelSize = pixelSize;

    FT_Face face = impl_->face;
    if (impl_->size != pixelSize || !impl_->hbFont) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
        if (impl_->hbFont) {
            hb_font_destroy(impl_->hbFont);
        }
        impl_->hbFont = hb_ft_font_create_referenced(face);
        hb_ft_font_set_load_flags(impl_->hbFont, kLoadFlags);
        impl_->size = pixelSize;
    }
    const bool vertical = direction == Direction::Vertical;

    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
    // Ligatures would give one glyph to several characters; keep one glyph per character.
    std::vector<hb_feature_t> features;
    auto addFeature = [&features](const char* f) {
        hb_feature_t feature;
        if (hb_feature_from_string(f, -1, &feature)) {
            features.push_back(feature);
        }
    };
    for (const char* f : {"liga=0", "clig=0", "dlig=0", "hlig=0"}) {
        addFeature(f);
    }
    if (vertical) {
        addFeature("vert=1");
    }
    for (const std::string& f : extraFeatures) {
        addFeature(f.c_str());
    }
    hb_shape(impl_->hbFont, buf, features.data(), unsigned(features.size()));

    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);

    const double ascender = face->size->metrics.ascender / 64.0;
    const double descender = face->size->metrics.descender / 64.0;  // negative
    std::vector<Placed> placed;
    std::vector<cv::Rect2d> clusterCells(text.size());
    std::vector<bool> clusterHasGlyph(text.size(), false);
    long penX = 0, penY = 0;  // 26.6, y up
    for (unsigned i = 0; i < count; ++i) {
        const int cluster = int(infos[i].cluster);
        if (infos[i].codepoint == 0) {
            ++line.missingGlyphs;
        }
        const long gx = penX + pos[i].x_offset;
        const long gy = penY + pos[i].y_offset;
        // Advance cell of the glyph, in image coordinates.
        cv::Rect2d cell;
        if (vertical) {
            cell = cv::Rect2d(-pixelSize / 2.0, -penY / 64.0, pixelSize, -pos[i].y_advance / 64.0);
        } else {
            cell = cv::Rect2d(penX / 64.0, -ascender, pos[i].x_advance / 64.0, ascender - descender);
        }
        if (cluster >= 0 && cluster < int(text.size())) {
            clusterCells[cluster] = clusterHasGlyph[cluster] ? (clusterCells[cluster] | cell) : cell;
            clusterHasGlyph[cluster] = true;
        }
        penX += pos[i].x_advance;
        penY += pos[i].y_advance;

        if (FT_Load_Glyph(face, infos[i].codepoint, kLoadFlags) != 0) {
            continue;
        }
        const long ix = floorDiv64(gx), iy = floorDiv64(gy);
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Translate(&face->glyph->outline, gx - ix * 64, gy - iy * 64);
        }
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            continue;
        }
        const FT_Bitmap& bm = face->glyph->bitmap;
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
            continue;
        }
        cv::Mat src(int(bm.rows), int(bm.width), CV_8U, bm.buffer, size_t(std::abs(bm.pitch)));
        // Trim to the pixels that carry ink.
        cv::Rect tight = cv::boundingRect(src);
        if (tight.empty()) {
            continue;
        }
        const int left = int(ix) + face->glyph->bitmap_left;
        const int top = -(int(iy) + face->glyph->bitmap_top);
        placed.push_back(
            {cluster, cv::Rect(left + tight.x, top + tight.y, tight.width, tight.height), src(tight).clone()});
    }
    hb_buffer_destroy(buf);

    if (vertical) {
        line.layoutBox = cv::Rect2d(-pixelSize / 2.0, 0.0, pixelSize, -penY / 64.0);
    } else {
        line.layoutBox = cv::Rect2d(0.0, -ascender, penX / 64.0, ascender - descender);
    }

    cv::Rect all;
    for (const Placed& p : placed) {
        all = all.empty() ? p.box : (all | p.box);
    }
    line.inkBox = all;
    line.coverage = cv::Mat::zeros(std::max(all.height, 0), std::max(all.width, 0), CV_8U);
    for (const Placed& p : placed) {
        cv::Mat dst = line.coverage(p.box - all.tl());
        cv::max(dst, p.bitmap, dst);
    }

    // Characters without a glyph of their own share the glyphs of their cluster.
    line.chars.resize(text.size());
    int owner = -1;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (clusterHasGlyph[k]) {
            owner = int(k);
        }
        CharBox& c = line.chars[k];
        c.code = text[k];
        if (owner < 0) {
            continue;
        }
        c.cell = clusterCells[owner];
        for (const Placed& p : placed) {
            if (p.cluster == owner) {
                c.ink = c.ink.empty() ? p.box : (c.ink | p.box);
            }
        }
    }
    return line;
}

std::u32string fromUtf8(std::string_view s)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + std::size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

std::string toUtf8(std::u32string_view s)
{
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace vantrel::render
