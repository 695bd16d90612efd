// Latin letters fallen apart at their hairlines: the thin strokes of high-contrast type lie below
// the thresholds, and a letter reaches the cuts as two or three narrow pieces (d as r and l, 0 as
// two bars). Unions of a first run with the next runs that the thin strokes of the grey join are
// read again with those strokes taken as ink; the line image itself keeps them out, so that
// neighbouring letters stay apart.
#include "pvs_line.h"

namespace {

constexpr int32_t kHairMissing = pvs_missing(PVS_M_ALLPROJ), kHairRange = pvs_range(PVS_M_ALLPROJ);

// Most runs a letter falls into.
constexpr int kHairRuns = 3;

}  // namespace

bool pvs_hair_ridge(const uint8_t* g, int W, int rows, int r, int c, int e)
{
    if (r < 2 || r > rows - 3 || c < 2 || c > W - 3 || e <= 0) return false;
    auto at = [&](int y, int x) -> int { return g[y * W + x]; };
    auto lighter = [](int a, int b) { return a > b ? a : b; };
    const int v = at(r, c);
    const int sides[4][2] = {
        {lighter(at(r, c - 1), at(r, c - 2)), lighter(at(r, c + 1), at(r, c + 2))},
        {lighter(at(r - 1, c), at(r - 2, c)), lighter(at(r + 1, c), at(r + 2, c))},
        {lighter(at(r - 1, c - 1), at(r - 2, c - 2)), lighter(at(r + 1, c + 1), at(r + 2, c + 2))},
        {lighter(at(r - 1, c + 1), at(r - 2, c + 2)), lighter(at(r + 1, c - 1), at(r + 2, c - 2))},
    };
    for (const auto& s : sides)
        if (s[0] - v >= e && s[1] - v >= e) return true;
    return false;
}

namespace {

// Least step e of a thin stroke over its sides and the lightest grey it may have in box: a quarter
// of the contrast between the mean grey of the box's ink and its lightest other pixel (a stroke
// covering at least a quarter of a pixel).
void box_contrast(const uint8_t* band, const uint8_t* grey, int W, int top, const PVS_BOX* box, int* e, int* darkest)
{
    int64_t ink_sum = 0;
    int ink_n = 0, paper = 0;
    for (int i = 0; i < box->h; ++i)
        for (int j = 0; j < box->w; ++j) {
            const int v = grey[(top + box->y + i) * W + box->x + j];
            if (band[(box->y + i) * W + box->x + j] == 0) {
                ink_sum += v;
                ++ink_n;
            } else if (v > paper) {
                paper = v;
            }
        }
    const int ink = ink_n > 0 ? static_cast<int>(ink_sum / ink_n) : paper;
    *e = (paper - ink) / 4;
    *darkest = paper - *e;
}

// Whether each of the blank columns from..to of box holds a thin stroke.
bool gap_strokes(const uint8_t* grey, int W, int rows, int top, const PVS_BOX* box, int from, int to, int e,
                 int darkest)
{
    if (e <= 0) return false;
    for (int c = from; c <= to; ++c) {
        bool found = false;
        for (int r = box->y; r < box->y + box->h && !found; ++r)
            found = grey[(top + r) * W + c] <= darkest && pvs_hair_ridge(grey, W, rows, top + r, c, e);
        if (!found) return false;
    }
    return true;
}

}  // namespace

int32_t pvs_hair_image(uint8_t* image, int32_t* added, const uint8_t* band, const uint8_t* grey, int W, int rows,
                       int top, const PVS_BOX* box)
{
    if (!image || !added || !band || !grey || !box) return kHairMissing;
    if (W < 5 || W > 2048 || rows < 1 || rows > 64 || top < 0 || top >= rows || box->x < 0 || box->y < 0 ||
        box->w < 1 || box->h < 1 || box->x + box->w > W || top + box->y + box->h > rows)
        return kHairRange;
    int e = 0, darkest = 0;
    box_contrast(band, grey, W, top, box, &e, &darkest);
    *added = 0;
    for (int i = 0; i < box->h; ++i)
        for (int j = 0; j < box->w; ++j) {
            const int r = box->y + i, c = box->x + j;
            uint8_t& out = image[i * box->w + j];
            out = band[r * W + c] == 0 ? 0 : 1;
            if (out == 0 || e <= 0 || grey[(top + r) * W + c] > darkest) continue;
            if (pvs_hair_ridge(grey, W, rows, top + r, c, e)) {
                out = 0;
                ++*added;
            }
        }
    return 0;
}

// Whether the image's ink (0) of box joins the ink of its first column to that of its last,
// 8-connected: the runs are one letter held together by its thin strokes.
static bool runs_joined(const uint8_t* image, const PVS_BOX* box)
{
    const int w = box->w, h = box->h;
    if (w < 2 || h < 1 || w > 64 || h > 64) return false;
    uint8_t seen[64 * 64] = {};
    int16_t queue[64 * 64];
    int head = 0, tail = 0;
    for (int i = 0; i < h; ++i)
        if (image[i * w] == 0) {
            seen[i * w] = 1;
            queue[tail++] = static_cast<int16_t>(i * w);
        }
    while (head < tail) {
        const int at = queue[head++], r = at / w, c = at % w;
        if (c == w - 1) return true;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int y = r + dr, x = c + dc;
                if (y < 0 || y >= h || x < 0 || x >= w) continue;
                const int n = y * w + x;
                if (seen[n] || image[n] != 0) continue;
                seen[n] = 1;
                queue[tail++] = static_cast<int16_t>(n);
            }
    }
    return false;
}

int32_t pvs_latin_hairline_union(PVS_HANDLE* p, int32_t* verdict, uint8_t* band, int W, int H, int x, int pass, int est)
{
    if (!p || !verdict || !band) return kHairMissing;
    if (W < 5 || W > 2048 || H < 1 || H > 64 || x < 0 || x >= W || pass < 0 || pass > 1 || est < 1) return kHairRange;
    PVS_LINE_STATE& lr = p->line.lr;
    uint8_t* image = pvs_char_image(p);
    const uint8_t* grey = static_cast<const uint8_t*>(pvs_mem_at(p, p->line.plane1, 2048 * 64));
    if (!image || !grey) return kHairMissing;
    if (lr.bin_w != W || lr.band_top < 0 || lr.band_top + H > lr.bin_h || lr.bin_h > 64) return kHairRange;
    const int32_t M = p->line.rcog.max_height;
    PVS_CHAR* slot = &lr.cut[0];
    const bool read = slot->cand_num > 0 && *verdict != PVS_V_REJECT;
    const int32_t s0 = read ? pvs_first_score(slot) : PVS_SCORE_NONE;
    // On the card presets only single-byte letters are joined: kanji and kana keep their own cuts.
    const bool card = pvs_card_preset(p);
    if (card && read && pvs_char_code(slot, 0) >= 0x80) return 0;
    // Right ends of the first runs, within the letter's width.
    const int limit = (est < M ? M : est) < W - x ? (est < M ? M : est) : W - x;
    int32_t lefts[kHairRuns], rights[kHairRuns];
    int count = 0;
    lefts[0] = x;
    int32_t r = 0, rc = pvs_srch_right(&r, band, W, x, 0, H - 1, limit);
    if (rc != 0) return rc;
    while (r != PVS_NONE && count < kHairRuns && r - x < M) {
        rights[count++] = r;
        int32_t nx = 0;
        const int rest = x + limit - (r + 1);
        if (rest <= 0) break;
        rc = pvs_srch_left(&nx, band, W, r + 1, 0, H - 1, rest);
        if (rc != 0) return rc;
        if (nx == PVS_NONE || count == kHairRuns) break;
        lefts[count] = nx;
        rc = pvs_srch_right(&r, band, W, nx, 0, H - 1, x + limit - nx);
        if (rc != 0) return rc;
    }
    const int32_t rows = lr.bin_h;
    const PVS_RCOG_BOX last = p->image.last_box;
    const int32_t stored = p->image.store.count, cursor = p->image.store.cursor;
    PVS_CHAR best{}, trial{};
    best.buf = trial.buf = -1;
    // Read as a fresh box (the whole projection may have read the same box without the strokes)
    // and kept out of the classifier's store.
    auto classify = [&](const PVS_BOX& b) -> int32_t {
        p->image.last_box = PVS_RCOG_BOX{-1, -1, -1, -1};
        const int32_t c = pvs_line_classify(p, &trial, image, &b, pass);
        p->image.last_box = last;
        p->image.store.count = stored;
        p->image.store.cursor = cursor;
        return c;
    };
    // The worse first score of the pieces: a union must read better than each of its runs alone.
    int32_t pieces = s0, best_score = PVS_SCORE_NONE;
    for (int k = 1; k < count; ++k) {
        PVS_BOX box{x, 0, rights[k] - x + 1, H};
        int32_t top = 0, bottom = 0;
        rc = pvs_srch_top(&top, band, W, H, 0, box.x, rights[k]);
        if (rc == 0) rc = pvs_srch_bottom(&bottom, band, W, H, H - 1, box.x, rights[k]);
        if (rc != 0) return rc;
        if (top == PVS_NONE) break;
        // Thin strokes above or below the runs' ink stay inside the box.
        box.y = top > 1 ? top - 2 : 0;
        box.h = (bottom + 2 < H ? bottom + 2 : H - 1) - box.y + 1;
        int32_t added = 0;
        // Every blank column between the runs must hold a thin stroke before the image is made.
        int e = 0, darkest = 0;
        box_contrast(band, grey, W, lr.band_top, &box, &e, &darkest);
        if (!gap_strokes(grey, W, rows, lr.band_top, &box, rights[k - 1] + 1, lefts[k] - 1, e, darkest)) break;
        rc = pvs_hair_image(image, &added, band, grey, W, rows, lr.band_top, &box);
        if (rc != 0) return rc;
        if (added == 0 || !runs_joined(image, &box)) break;
        int32_t t = 0, b = 0;
        rc = pvs_srch_top(&t, band, W, H, 0, lefts[k], rights[k]);
        if (rc == 0) rc = pvs_srch_bottom(&b, band, W, H, H - 1, lefts[k], rights[k]);
        if (rc != 0 || t == PVS_NONE) return rc;
        const PVS_BOX run{lefts[k], t, rights[k] - lefts[k] + 1, b - t + 1};
        rc = pvs_get_image(image, W, band, &run);
        if (rc == 0) rc = classify(run);
        if (rc == 0) rc = pvs_hair_image(image, &added, band, grey, W, rows, lr.band_top, &box);
        if (rc != 0) return rc;
        const int32_t s = trial.cand_num > 0 ? pvs_first_score(&trial) : PVS_SCORE_NONE;
        pieces = s > pieces ? s : pieces;
        // Narrowed to the image's ink.
        int y0 = box.h, y1 = -1;
        for (int i = 0; i < box.h; ++i)
            for (int j = 0; j < box.w; ++j)
                if (image[i * box.w + j] == 0) {
                    y0 = i < y0 ? i : y0;
                    y1 = i;
                }
        if (y1 < 0) continue;
        if (y0 > 0 || y1 < box.h - 1) {
            for (int i = y0; i <= y1; ++i)
                for (int j = 0; j < box.w; ++j)
                    image[(i - y0) * box.w + j] = image[i * box.w + j];
            box.y += y0;
            box.h = y1 - y0 + 1;
        }
        rc = classify(box);
        if (rc != 0) return rc;
        int32_t v = PVS_V_REJECT;
        rc = pvs_check_allcut_latin(&v, &trial, lr.pitch_flag, lr.score_limit);
        if (rc != 0) return rc;
        const int32_t score = pvs_first_score(&trial);
        if (v != PVS_V_ACCEPT || score >= best_score || score >= pieces) continue;
        if (card && pvs_char_code(&trial, 0) >= 0x80) continue;
        best = trial;
        best_score = pvs_first_score(&trial);
    }
    if (best.cand_num <= 0) return 0;
    best.buf = slot->buf;
    *slot = best;
    p->image.last_box = PVS_RCOG_BOX{best.x, best.y, best.width, best.height};
    *verdict = PVS_V_ACCEPT;
    return 0;
}
