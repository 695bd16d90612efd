#include "samples.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>

#include "pvs_ocr.h"
#include "recognition/pvs_binarize.h"
#include "recognition/pvs_line.h"
#include "recognition/pvs_rcog.h"
#include "render/page.h"
#include "render/rng.h"

namespace vantrel::train {

int bandOf(int maxHeight)
{
    return maxHeight < 24 ? 0 : (maxHeight < 32 ? 1 : (maxHeight < 48 ? 2 : 3));
}

const char* bandName(int band)
{
    static const char* names[] = {"16-23 px", "24-31 px", "32-47 px", "48-64 px"};
    return names[band & 3];
}

PVS_DIC_HEADER featureHeader()
{
    PVS_DIC_HEADER h{};
    h.dim = 90;
    h.axes = 12;
    for (int d = 0; d < 4; ++d) {
        h.dir[d] = 1;
        h.mesh[d] = 5;
        h.cell[d] = 7;
    }
    h.frame = 64;
    h.inner = 60;
    h.first_cap = 200;
    h.first_len = 32;
    return h;
}

char32_t alternateForm(char32_t ch)
{
    return ch == U'a' ? U'\u0251' : 0;
}

namespace {

// A vertical line turned a quarter counter-clockwise, as line recognition reads it: each
// character set top to bottom with the vertical forms, turned with the column; a turned ASCII
// mark lies upright along the line, its em box centred across it.
render::RenderedLine turnedVerticalLine(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job)
{
    struct Piece {
        cv::Mat coverage;
        cv::Rect ink;  // along the line from the piece's pen position, across from the line's middle
    };
    std::vector<Piece> pieces;
    render::RenderedLine line;
    double pen = 0;
    for (uint32_t cls : job.classes) {
        const ClassDef& d = defs[cls];
        const std::u32string text(1, d.ch);
        const bool turned = d.ch < 0x80;
        const render::RenderedLine one =
            font.renderLine(text, job.px, turned ? render::Direction::Horizontal : render::Direction::Vertical);
        Piece p;
        double advance = 0;
        if (turned) {
            advance = one.layoutBox.width;
            const int middle = static_cast<int>(std::lround(one.layoutBox.y + one.layoutBox.height / 2));
            p.coverage = one.coverage;
            p.ink = one.inkBox.empty() ? cv::Rect() : one.inkBox - cv::Point(0, middle);
        } else {
            // Page (x, y) goes to line (y, -x) under the quarter turn.
            advance = one.layoutBox.height;
            if (!one.coverage.empty()) cv::rotate(one.coverage, p.coverage, cv::ROTATE_90_COUNTERCLOCKWISE);
            const cv::Rect& r = one.inkBox;
            p.ink = r.empty() ? cv::Rect() : cv::Rect(r.y, -r.x - r.width, r.height, r.width);
        }
        const int at = static_cast<int>(std::lround(pen));
        render::CharBox cb;
        cb.code = d.ch;
        if (!p.ink.empty()) {
            p.ink.x += at;
            cb.ink = p.ink;
            line.inkBox = line.inkBox.empty() ? p.ink : (line.inkBox | p.ink);
        }
        line.chars.push_back(cb);
        pieces.push_back(std::move(p));
        pen += advance;
    }
    if (line.inkBox.empty()) return line;
    line.coverage = cv::Mat::zeros(line.inkBox.height, line.inkBox.width, CV_8U);
    for (const Piece& p : pieces) {
        if (p.ink.empty() || p.coverage.size() != p.ink.size()) continue;
        cv::Mat dst = line.coverage(p.ink - line.inkBox.tl());
        cv::max(dst, p.coverage, dst);
    }
    return line;
}

}  // namespace

namespace {

// Features that join the letters from..to-1 of a line where the face has a ligature for them.
void joinLetters(size_t from, size_t to, std::vector<std::string>& features)
{
    const std::string range = "[" + std::to_string(from) + ":" + std::to_string(to) + "]=1";
    features.push_back("liga" + range);
    features.push_back("clig" + range);
}

}  // namespace

bool formsLigature(render::Font& font, const char* letters)
{
    std::u32string text;
    for (const char* l = letters; *l; ++l)
        text.push_back(static_cast<char32_t>(*l));
    std::vector<std::string> features;
    joinLetters(0, text.size(), features);
    const render::RenderedLine line = font.renderLine(text, 48, render::Direction::Horizontal, features);
    if (line.missingGlyphs != 0 || line.chars.size() != text.size() || line.chars[0].ink.empty()) return false;
    // The letters of one glyph share its cell.
    for (const render::CharBox& c : line.chars)
        if (c.cell != line.chars[0].cell || c.ink != line.chars[0].ink) return false;
    return true;
}

bool drawsLigature(render::Font& font, const char* letters)
{
    if (formsLigature(font, letters)) return true;
    // A t after an f, or after the face's own ff glyph.
    const size_t n = std::strlen(letters);
    if (n < 2 || letters[n - 1] != 't' || !font.hasGlyph(U't')) return false;
    const std::string head(letters, n - 1);
    return head == "f" ? font.hasGlyph(U'f') : formsLigature(font, head.c_str());
}

bool renderJobLine(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job, GreyLine* out)
{
    std::u32string text;
    std::vector<std::string> features;
    for (size_t i = 0; i < job.classes.size(); ++i) {
        if (job.spaced && i > 0) text.push_back(U' ');
        const char32_t ch = defs[job.classes[i]].ch;
        if (const char* letters = ligatureLetters(defs[job.classes[i]])) {
            const size_t from = text.size();
            for (const char* l = letters; *l; ++l)
                text.push_back(static_cast<char32_t>(*l));
            joinLetters(from, text.size(), features);
            continue;
        }
        text.push_back(job.alternate && alternateForm(ch) ? alternateForm(ch) : ch);
    }
    render::RenderedLine line = job.vertical
                                    ? turnedVerticalLine(font, defs, job)
                                    : font.renderLine(text, job.px, render::Direction::Horizontal, features);
    if (!job.vertical) render::thinHairlines(line.coverage, job.hairlines);
    if (line.inkBox.empty() || line.coverage.empty()) return false;

    render::Rng rng(job.seed);
    const int pad = 2 + static_cast<int>(rng.below(3));
    const int W = line.inkBox.width + 2 * pad, H = line.inkBox.height + 2 * pad;
    if (H > PVS_LINE_H_MAX || W > PVS_LINE_W_MAX || H < 5 || W < 5) return false;
    const int ground = 170 + static_cast<int>(rng.below(80));
    const int ink = static_cast<int>(rng.below(90));
    cv::Mat canvas(H, W, CV_8U, cv::Scalar(ground));
    const cv::Point shift(pad - line.inkBox.x, pad - line.inkBox.y);
    for (int y = 0; y < line.coverage.rows; ++y) {
        const uint8_t* cov = line.coverage.ptr<uint8_t>(y);
        uint8_t* dst = canvas.ptr<uint8_t>(y + pad);
        for (int x = 0; x < line.coverage.cols; ++x) {
            dst[x + pad] = static_cast<uint8_t>(ground - (cov[x] * (ground - ink) + 127) / 255);
        }
    }
    const render::Degradation photo = render::photoDegradation(rng.next(), 0.0, 0.0);
    const render::Degradation d = job.clean ? render::Degradation{} : photo;
    cv::Matx33d t;
    cv::Mat grey = render::degrade(canvas, ground, d, &t);
    if (grey.size() != canvas.size() || !grey.isContinuous()) return false;
    out->W = W;
    out->H = H;
    out->scale = PVS_SCALE_ONE;
    out->grey.assign(grey.data, grey.data + W * H);
    // The line cut draws a string less than 26 page pixels across 30 across (bilinear). A line of
    // text at this em gives a box of its ascenders and descenders and two pixels either side; that
    // box sets the scale, the whole line image growing with it.
    int scaledW = W, scaledH = H;
    if (job.enlarged) {
        const render::RenderedLine text = font.renderLine(U"bdfhklpqy", job.px, render::Direction::Horizontal);
        const int across = text.inkBox.height + 4;
        if (!text.inkBox.empty() && across < PVS_SMALL_BELOW) {
            scaledW = W * PVS_SMALL_ACROSS / across;
            scaledH = H * PVS_SMALL_ACROSS / across;
            if (scaledH > PVS_LINE_H_MAX || scaledW > PVS_LINE_W_MAX) return false;
            out->W = scaledW;
            out->H = scaledH;
            out->scale = across * PVS_SCALE_ONE / PVS_SMALL_ACROSS;
            out->grey.assign(static_cast<size_t>(scaledW * scaledH), 0);
            pvs_scale_box(grey.data, W, 0, 0, W, H, out->grey.data(), scaledW, scaledH, 1);
        }
    }
    // Pixel v of the drawn line lands on v (to - 1) / (n - 1) of the scaled one: a box's first pixel
    // rounded down, its last up.
    auto scaled = [](int v, int n, int to, bool up) {
        if (n == to || n < 2) return v;
        const int num = v * (to - 1);
        return up ? (num + n - 2) / (n - 1) : num / (n - 1);
    };
    out->chars.clear();
    size_t k = 0;
    for (size_t i = 0; i < line.chars.size() && k < job.classes.size(); ++i) {
        const render::CharBox& cb = line.chars[i];
        if (cb.code == U' ') continue;
        cv::Rect ink = cb.ink;
        // A ligature's letters share its glyph or lie side by side: one character of the line, the
        // box of all their ink.
        const char* letters = ligatureLetters(defs[job.classes[k]]);
        for (size_t j = 1; letters && j < std::strlen(letters) && i + j < line.chars.size(); ++j) {
            const cv::Rect& more = line.chars[i + j].ink;
            if (more.empty()) continue;
            ink = ink.empty() ? more : (ink | more);
        }
        const int inkWidth = ink.width;
        if (!ink.empty()) {
            ink += shift;
            const int x0 = scaled(ink.x, W, scaledW, false), y0 = scaled(ink.y, H, scaledH, false);
            const int x1 = scaled(ink.x + ink.width - 1, W, scaledW, true),
                      y1 = scaled(ink.y + ink.height - 1, H, scaledH, true);
            ink = cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
        if (letters) i += std::strlen(letters) - 1;
        out->chars.push_back({job.classes[k++], ink, inkWidth});
    }
    return true;
}

namespace {

// One sample per character of a rendered line binarised with the given scale (gl.grey changes).
int harvestGrey(const std::vector<ClassDef>& defs, const LineJob& job, const PVS_DIC_HEADER& header, GreyLine& gl,
                int32_t scale, std::vector<Sample>& out)
{
    const int wanted = static_cast<int>(job.classes.size());
    const int W = gl.W, H = gl.H;
    std::vector<uint8_t> bin(static_cast<size_t>(W * H), 1);
    uint16_t step = 0;
    int32_t gain = 0;
    for (int i = 0; i < 3; ++i) {
        if (pvs_binarize(gl.grey.data(), W, H, bin.data(), &gain, &step,
                         job.clean ? PVS_SPECK_KEEP_LATIN : PVS_SPECK_KEEP, scale) != 0)
            return wanted;
    }
    // Line preparation as line recognition does it: edge runs, ink band, maximum character height.
    if (H > 32 && pvs_remove_edge_runs(bin.data(), W, H) != 0) return wanted;
    int32_t top = 0, bandH = 0;
    if (pvs_sideproj(&top, &bandH, bin.data(), W, H) != 0 || top < 0 || bandH < 1) return wanted;
    PVS_RCOG_LINE rline{};
    if (pvs_get_max_char_height(&rline.max_height, bin.data() + top * W, W, bandH) != 0 || rline.max_height < 1)
        return wanted;
    PVS_RCOG_BOX last{-1, -1, -1, -1};
    auto store = std::make_unique<PVS_RCOG_STORE>();
    PVS_RCOG_CTX ctx{0, job.vertical ? 1 : 0, &rline, &last, store.get(), nullptr, nullptr, nullptr};
    if (pvs_rcog_get_highline(&ctx, 1, &rline.line_h, &rline.second_h, &rline.top_t) != 0) return wanted;
    auto work = std::make_unique<PVS_RCOG_WORK>();
    auto cuts = std::make_unique<PVS_STRING>();
    std::vector<PVS_RCOG_BOX> boxes;
    const size_t first = out.size();
    const int M = rline.max_height;
    const int band = bandOf(M);

    // Shape parameters against the maximum character height and features of a box's image.
    auto measure = [&](const PVS_RCOG_BOX& box, const std::vector<uint8_t>& img, Sample* s) {
        uint8_t feature[PVS_FEATURE_MAX] = {};
        if (pvs_rcog_get_charform(&ctx, &box, 1, &s->shape[0], &s->shape[1], &s->shape[2], &s->shape[3]) != 0 ||
            pvs_rcog_extract(work.get(), &header, img.data(), box.w, box.h, job.vertical ? 1 : 0, feature) != 0)
            return false;
        std::copy(feature, feature + kFeatures, s->f);
        return true;
    };
    // Narrowed copies with their boxes: measured against the line's baselines like the glyphs,
    // they take no part in finding them.
    std::vector<std::pair<Sample, PVS_RCOG_BOX>> copies;
    int lost = 0;
    for (const LineChar& lc : gl.chars) {
        const uint32_t cls = lc.cls;
        const cv::Rect& ink = lc.ink;
        if (ink.empty()) {
            ++lost;
            continue;
        }
        const int grow = job.spaced ? 1 : 0;
        int x0 = std::max(0, ink.x - grow), x1 = std::min(W - 1, ink.x + ink.width - 1 + grow);
        int y0 = std::max(0, ink.y - 1), y1 = std::min(H - 1, ink.y + ink.height - 1 + 1);
        auto colInk = [&](int x) {
            for (int y = y0; y <= y1; ++y)
                if (bin[y * W + x] == 0) return true;
            return false;
        };
        auto rowInk = [&](int y) {
            for (int x = x0; x <= x1; ++x)
                if (bin[y * W + x] == 0) return true;
            return false;
        };
        while (x0 <= x1 && !colInk(x0))
            ++x0;
        while (x1 >= x0 && !colInk(x1))
            --x1;
        while (y0 <= y1 && !rowInk(y0))
            ++y0;
        while (y1 >= y0 && !rowInk(y1))
            --y1;
        const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
        if (x0 > x1 || y0 > y1 || bw < 2 || bh < 2) {
            ++lost;
            continue;
        }
        std::vector<uint8_t> img(static_cast<size_t>(bw * bh));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                img[y * bw + x] = bin[(y0 + y) * W + x0 + x] & 1;
        Sample s;
        s.cls = cls;
        s.band = static_cast<uint8_t>(band);
        s.maxHeight = static_cast<uint8_t>(std::min(M, 255));
        s.wem = static_cast<uint8_t>(std::min(255, 100 * lc.inkWidth / std::max(1, job.px)));
        s.font = static_cast<uint16_t>(job.font);
        if (y0 < top || y1 >= top + bandH) {
            ++lost;
            continue;
        }
        const PVS_RCOG_BOX box{x0, y0 - top, bw, bh};
        if (!measure(box, img, &s)) {
            ++lost;
            continue;
        }
        // A copy of the glyph as another box: the copy mark, its width share scaled to the box.
        auto addCopy = [&](const PVS_RCOG_BOX& cbox, const std::vector<uint8_t>& pixels) {
            Sample c = s;
            c.copy = 1;
            c.wem = static_cast<uint8_t>(s.wem * cbox.w / bw);
            if (measure(cbox, pixels, &c)) copies.push_back({c, cbox});
        };
        // A full stop also as a narrower and shorter copy standing on the same bottom row: some
        // faces draw it as a narrow upright bar, which a comma's shape then matches better.
        if (job.narrowStops && defs[cls].ch == U'.' && bw >= 3) {
            const bool half = ((job.seed >> 7) + boxes.size()) % 2 == 0;
            const int nw = std::max(2, half ? bw / 2 : (2 * bw) / 3), nh = std::max(2, half ? bh : (5 * bh) / 6);
            std::vector<uint8_t> narrow(static_cast<size_t>(nw * nh));
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    narrow[y * nw + x] = img[((2 * y + 1) * bh / (2 * nh)) * bw + (2 * x + 1) * bw / (2 * nw)];
            addCopy({x0 + (bw - nw) / 2, y0 - top + bh - nh, nw, nh}, narrow);
        }
        // An upright 't' or 'f' also with the right end of its bar cut off, as the line cut leaves it
        // when the bar runs into the next letter of a word: a quarter or a third of the box's columns,
        // on lines whose maximum character height is under clippedMaxHeight.
        if (!defs[cls].italic && job.clipped.find(defs[cls].ch) != std::u32string::npos && bw >= 4 &&
            M < job.clippedMaxHeight) {
            const bool quarter = ((job.seed >> 9) + boxes.size()) % 2 == 0;
            const int nw = bw - std::max(1, quarter ? bw / 4 : bw / 3);
            int ty = 0, by = bh - 1;
            auto rowInk = [&](int y) {
                for (int x = 0; x < nw; ++x)
                    if (img[y * bw + x] == 0) return true;
                return false;
            };
            while (ty < by && !rowInk(ty))
                ++ty;
            while (by > ty && !rowInk(by))
                --by;
            const int nh = by - ty + 1;
            std::vector<uint8_t> cut(static_cast<size_t>(nw * nh));
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    cut[y * nw + x] = img[(ty + y) * bw + x];
            if (nh >= 2) addCopy({x0, y0 - top + ty, nw, nh}, cut);
        }
        if (boxes.size() < PVS_CHARS) {
            PVS_CHAR& c = cuts->ch[boxes.size()];
            c = PVS_CHAR{};
            c.x = box.x;
            c.y = box.y;
            c.width = box.w;
            c.height = box.h;
            c.cand_num = 1;
            pvs_char_set_code(&c, 0, defs[cls].code);
            pvs_char_set_score(&c, 0, 0);
            c.attr[0] = attributeWord(defs[cls], false);
        }
        boxes.push_back(box);
        out.push_back(s);
    }
    // Second pass: the shape parameters against the baselines of the line's own boxes.
    // (Vertical lines have none: their presets read in one pass.)
    cuts->char_num = static_cast<int32_t>(std::min<size_t>(boxes.size(), PVS_CHARS));
    if (!job.vertical && cuts->char_num > 0 && boxes.size() <= PVS_CHARS &&
        pvs_same_baseline(&rline.unusable, rline.stats, rline.baseline.offset, rline.baseline.x, cuts.get()) == 0 &&
        rline.unusable == 0) {
        rline.baseline.count = cuts->char_num;
        if (pvs_rcog_get_highline(&ctx, 0, &rline.line_h, &rline.second_h, &rline.top_t) == 0) {
            const uint8_t small = rline.stats[PVS_BL_N_SMALL] > 0;
            for (size_t i = 0; i < boxes.size(); ++i) {
                Sample& s = out[first + i];
                s.small0 = small;
                s.has0 = pvs_rcog_get_charform(&ctx, &boxes[i], 0, &s.shape0[0], &s.shape0[1], &s.shape0[2],
                                               &s.shape0[3]) == 0;
            }
            for (auto& [c, box] : copies) {
                c.small0 = small;
                c.has0 =
                    pvs_rcog_get_charform(&ctx, &box, 0, &c.shape0[0], &c.shape0[1], &c.shape0[2], &c.shape0[3]) == 0;
            }
        }
    }
    for (const auto& [c, box] : copies)
        out.push_back(c);
    return lost + wanted - static_cast<int>(gl.chars.size());
}

}  // namespace

int harvestLine(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job, const PVS_DIC_HEADER& header,
                std::vector<Sample>& out)
{
    GreyLine gl;
    if (!renderJobLine(font, defs, job, &gl)) return static_cast<int>(job.classes.size());
    const bool asRead = job.enlarged && job.enlargedAsRead;
    if (asRead && pvs_drawn_larger(gl.scale) && pvs_bin_noisy(gl.grey.data(), gl.W, gl.H)) {
        // A noisy line drawn larger is read twice, restored and plain: each reading trains.
        GreyLine plain = gl;
        const int lost = harvestGrey(defs, job, header, gl, gl.scale, out);
        return lost + harvestGrey(defs, job, header, plain, PVS_SCALE_ONE, out);
    }
    return harvestGrey(defs, job, header, gl, asRead ? gl.scale : PVS_SCALE_ONE, out);
}

}  // namespace vantrel::train
