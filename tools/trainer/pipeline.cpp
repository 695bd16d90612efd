#include "pipeline.h"

#include <algorithm>

#include "mo_api.h"
#include "mo_handle.h"
#include "pvs_ocr.h"
#include "recognition/pvs_line.h"
#include "recognition/pvs_linerecog.h"
#include "recognition/pvs_rcog.h"

namespace vantrel::train {

const LinePreset kLatinLines{0xff0e, 25, 0x2f, 0x2f00, 0, 0x9114 | PVS_OPT_ONE_READING};
const LinePreset kJapaneseLines{0xff0f, 9, 0x2f000f, 0, 0x4f000f, 0x110181 | PVS_OPT_ONE_READING};

namespace {

constexpr int kPageSide = 1920;

struct Span {
    int x0, x1, y0, y1;
};

// The ink of a rectangle of the band, or false when it holds none.
bool inkSpan(const uint8_t* band, int W, int H, int x0, int x1, int y0, int y1, Span* out)
{
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(W - 1, x1);
    y1 = std::min(H - 1, y1);
    int l = W, r = -1, t = H, b = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (band[y * W + x] == 0) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    if (r < 0) return false;
    *out = {l, r, t, b};
    return true;
}

}  // namespace

LineRecogniser::LineRecogniser(const LinePreset& preset, const uint8_t* dictionary)
{
    block_.assign(MO_HANDLE_SIZE / 4 + 1, 0);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block_.data());
    MO_UINT32 size = 0;
    if (mo_create_handle(h, MO_HANDLE_SIZE) != MO_OK || mo_get_memory_size(h, &size, kPageSide, kPageSide, 5) != MO_OK)
        return;
    work_.assign(size / 4 + 1, 0);
    if (mo_set_handle(h, reinterpret_cast<MO_UINT8*>(work_.data()), size) != MO_OK) return;
    p_ = mo_hb_pvs(h);
    ok_ = pvs_set_language(p_, preset.lang_mask) == 0 && pvs_set_language_info(p_, preset.lang_id, 0) == 0 &&
          pvs_set_class(p_, preset.normal) == 0 && pvs_set_class_italic(p_, preset.italic) == 0 &&
          pvs_set_class_vert(p_, preset.vertical) == 0 && pvs_set_option(p_, preset.option, preset.option) == 0 &&
          pvs_set_dictionary(p_, dictionary) == 0 && pvs_ocr_all_init(p_, mo_hb_shared(h), 0) == 0;
}

LineRecogniser::~LineRecogniser() = default;

void LineRecogniser::harvest(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job,
                             const PVS_DIC_HEADER& header, bool turned, std::vector<CutSample>& out, LineCount* count)
{
    GreyLine gl;
    if (!ok_ || !renderJobLine(font, defs, job, &gl) || gl.W > kPageSide) return;
    const int W = gl.W, H = gl.H;
    if (turned) {
        std::reverse(gl.grey.begin(), gl.grey.end());
        for (LineChar& c : gl.chars)
            if (!c.ink.empty())
                c.ink = cv::Rect(W - c.ink.x - c.ink.width, H - c.ink.y - c.ink.height, c.ink.width, c.ink.height);
    }
    const int pw = std::max(MO_PAGE_MIN, W), ph = std::max(MO_PAGE_MIN, H);
    std::vector<uint8_t> page(static_cast<size_t>(pw * ph), 255);
    for (int y = 0; y < H; ++y)
        std::copy_n(gl.grey.data() + y * W, W, page.data() + y * pw);
    // The rendered line is the line image as it is (the line cut would draw a small one larger):
    // the calibration reads lines at the sizes the classes were trained at.
    MO_UINT8* line = nullptr;
    if (W < PVS_LINE_MIN || H < PVS_LINE_MIN || W > PVS_LINE_MAX_ALONG || H > PVS_LINE_MAX_ACROSS ||
        pvs_get_work_mem(p_, &line) != 0)
        return;
    std::copy(gl.grey.begin(), gl.grey.end(), line);
    if (pvs_ocr_init(p_, page.data(), pw, ph, line, 0, 0, W, H, 0, 0, 1, PVS_SCALE_ONE, 0) != 0) return;

    // The binarised band as the first pass finds it, before any cut hides ink.
    std::vector<uint8_t> band;
    int top = 0, bandH = 0;
    for (int guard = 0; guard < 20000 && p_->line.state != 0; ++guard) {
        if (p_->line.state == PVS_LS_PASS1 && band.empty()) {
            const PVS_LINE_STATE& lr = p_->line.lr;
            top = lr.band_top;
            bandH = lr.band_h;
            if (lr.band_w != W || top < 0 || bandH < 1 || top + bandH > H) return;
            band.assign(line + top * W, line + (top + bandH) * W);
        }
        if (pvs_linerecog(p_) < 0) return;
    }
    if (band.empty() || p_->line.state != 0) return;

    // Truth boxes in band rows, trimmed to the binarised ink.
    std::vector<Span> truth(gl.chars.size());
    std::vector<char> have(gl.chars.size(), 0);
    for (size_t i = 0; i < gl.chars.size(); ++i) {
        const cv::Rect& r = gl.chars[i].ink;
        if (r.empty()) continue;
        ++count->truth;
        have[i] =
            inkSpan(band.data(), W, bandH, r.x, r.x + r.width - 1, r.y - top, r.y + r.height - 1 - top, &truth[i]);
    }

    PVS_RCOG_CTX ctx;
    pvs_line_ctx(p_, &ctx);
    const int pass = p_->line.lr.pass;
    auto work = std::make_unique<PVS_RCOG_WORK>();
    std::vector<uint8_t> img;
    const PVS_STRING& s = p_->line.work;
    for (int k = 0; k < s.char_num && k < PVS_CHARS; ++k) {
        const PVS_CHAR& c = s.ch[k];
        if (c.cand_num == 1 && pvs_char_code(&c, 0) == 0x20) continue;
        PVS_BOX box{c.x, c.y - top, c.width, c.height};
        if (box.w < 2 || box.h < 2 || box.x < 0 || box.y < 0 || box.x + box.w > W || box.y + box.h > bandH) continue;
        // The truth character this box overlaps most.
        int best = -1, overlap = 0;
        for (size_t i = 0; i < truth.size(); ++i) {
            if (!have[i]) continue;
            const int o = std::min(box.x + box.w - 1, truth[i].x1) - std::max(box.x, truth[i].x0) + 1;
            if (o > overlap) {
                overlap = o;
                best = static_cast<int>(i);
            }
        }
        if (best < 0) continue;
        // The line recogniser reads a ligature as its letters, each on a share of the glyph's box.
        if (ligatureLetters(defs[gl.chars[static_cast<size_t>(best)].cls])) continue;
        const Span& t = truth[static_cast<size_t>(best)];
        // Blur and specks widen a cut by a pixel or two beyond the glyph's own ink.
        const int tol = 2 + (t.x1 - t.x0 + 1) / 8;
        const int vtol = 2 + (t.y1 - t.y0 + 1) / 8;
        CutSample cs;
        cs.cls = gl.chars[static_cast<size_t>(best)].cls;
        cs.turned = turned;
        cs.score = pvs_char_score(&c, 0);
        cs.whole = std::abs(box.x - t.x0) <= tol && std::abs(box.x + box.w - 1 - t.x1) <= tol &&
                   std::abs(box.y - t.y0) <= vtol && std::abs(box.y + box.h - 1 - t.y1) <= vtol;
        cs.genuine = !turned && cs.whole;
        cs.band = static_cast<uint8_t>(bandOf(p_->line.rcog.max_height));
        img.resize(static_cast<size_t>(box.w * box.h));
        uint8_t feature[PVS_FEATURE_MAX] = {};
        const PVS_RCOG_BOX rb{box.x, box.y, box.w, box.h};
        if (pvs_get_image(img.data(), W, band.data(), &box) != 0 ||
            pvs_rcog_extract(work.get(), &header, img.data(), box.w, box.h, 0, feature) != 0 ||
            pvs_rcog_get_charform(&ctx, &rb, pass, &cs.shape[0], &cs.shape[1], &cs.shape[2], &cs.shape[3]) != 0)
            continue;
        std::copy(feature, feature + kFeatures, cs.f);
        ++(cs.genuine ? count->genuine : count->miscut);
        out.push_back(cs);
    }
}

}  // namespace vantrel::train
