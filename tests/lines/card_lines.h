// Rendered card lines cut out of their page and set up for line recognition.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lines_fixture.h"
#include "render/card.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace linetest {

// A dictionary the build trained ("/pvsdicbig_l.dic"...); empty when missing or refused.
inline std::vector<uint8_t> built_dictionary(const char* name)
{
    std::ifstream in(std::string(VANTREL_RESOURCE_DIR) + name, std::ios::binary);
    std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (img.empty() || pvs_dic_validate(img.data(), img.size()) != 0) img.clear();
    return img;
}

struct LineStart {
    int x0 = 0, y0 = 0;                    // page pixels of the line image's top-left corner
    int width = 0, height = 0, scale = 0;  // line image size and page pixels per line pixel x 1024
    int mark = 0;                          // -1 when the box gives no line image
    int across = 0;                        // page pixels of the box across the line
};

// Cuts the line's truth box, grown by `margin` pixels and kept on the page, into the line image
// and sets up its recognition; false when the engine refuses either step.
inline bool start_line(PVS_HANDLE* p, const vantrel::render::Page& page, const vantrel::render::LineTruth& line,
                       int margin, LineStart* out)
{
    const auto [x0, y0, x1, y1] = vantrel::render::quadBounds(line.box);
    const int W = page.image.cols, H = page.image.rows;
    const int bx0 = std::max(0, static_cast<int>(std::floor(x0)) - margin);
    const int by0 = std::max(0, static_cast<int>(std::floor(y0)) - margin);
    const int bx1 = std::min(W - 1, static_cast<int>(std::ceil(x1)) + margin);
    const int by1 = std::min(H - 1, static_cast<int>(std::ceil(y1)) + margin);
    const int vertical = line.direction == vantrel::render::Direction::Vertical ? 1 : 0;
    MO_UINT8* buf = nullptr;
    MO_INT32 lw = 0, lh = 0, scale = 0, mark = 0;
    if (pvs_get_work_mem(p, &buf) != 0 || pvs_ocr_cutimage(page.image.data, W, H, line.colour, bx0, by0, bx1, by0, bx1,
                                                           by1, bx0, by1, buf, &lw, &lh, &scale, vertical, &mark) != 0)
        return false;
    *out = LineStart{bx0, by0, lw, lh, scale, mark, vertical ? bx1 - bx0 + 1 : by1 - by0 + 1};
    return pvs_ocr_init(p, page.image.data, W, H, buf, bx0, by0, lw, lh, 0, vertical, line.colour, scale, mark) == 0;
}

// First candidates (engine codes) of a line rendered in a registry face, read alone; spaces, full
// width ones too, dropped. Empty when it fails. A vertical line is drawn as a column. `grow`: the
// ink thickened by that many pixels on every side (a heavier weight of the face); `margin`: page
// pixels round the line's box; `hairlines`: the face's thin strokes thinned further.
inline std::vector<uint16_t> read_codes(Rig& rig, const std::string& text, const char* font, int size, double blur,
                                        bool vertical = false, int grow = 0, int margin = 2,
                                        vantrel::render::HairlineThinning hairlines = {})
{
    vantrel::render::FontSet fonts;
    vantrel::render::LineSpec line;
    line.text = text;
    line.font = font;
    line.pixelSize = size;
    line.hairlines = hairlines;
    if (vertical) line.direction = vantrel::render::Direction::Vertical;
    vantrel::render::Degradation d;
    d.blur = blur;
    vantrel::render::Page page;
    std::string error;
    std::vector<uint16_t> out;
    if (!renderLinePage(line, 32, 235, d, fonts, &page, &error) || page.lines.empty()) return out;
    if (grow > 0)
        cv::erode(page.image, page.image, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * grow + 1, 2 * grow + 1}));
    LineStart ls;
    if (!start_line(rig.p, page, page.lines[0], margin, &ls)) return out;
    for (int guard = 0; guard < 5000 && rig.p->line.state != 0; ++guard)
        if (pvs_linerecog(rig.p) < 0) return out;
    const PVS_STRING& s = rig.p->line.work;
    for (int k = 0; k < s.char_num; ++k) {
        const uint16_t c = s.ch[k].cand_num > 0 ? pvs_char_code(&s.ch[k], 0) : 0;
        if (c != ' ' && c != 0x8140) out.push_back(c);
    }
    return out;
}

// A sideways line (horizontal text turned a quarter turn clockwise on a vertical card) as the
// horizontal pass meets it: on the page turned a quarter turn back, an upright horizontal line.
inline void turn_back(const vantrel::render::Page& page, const vantrel::render::LineTruth& line,
                      vantrel::render::Page* turned, vantrel::render::LineTruth* upright)
{
    cv::rotate(page.image, turned->image, cv::ROTATE_90_COUNTERCLOCKWISE);
    const double w = page.image.cols - 1;
    auto back = [w](vantrel::render::Quad& q) {
        for (cv::Point2d& c : q)
            c = cv::Point2d(c.y, w - c.x);
    };
    *upright = line;
    upright->direction = vantrel::render::Direction::Horizontal;
    upright->sideways = false;
    back(upright->box);
    for (vantrel::render::CharTruth& ch : upright->chars) {
        back(ch.box);
        back(ch.cell);
    }
}

}  // namespace linetest
