// Forced cut: cuts at valleys of the column ink profile, ordered by grey-level evidence.
#include <cctype>

#include "pvs_line.h"

namespace {

constexpr int32_t kFcMissing = pvs_missing(PVS_M_FORCE), kFcRange = pvs_range(PVS_M_FORCE);
constexpr int32_t kSelMissing = pvs_missing(PVS_M_SELECT), kSelRange = pvs_range(PVS_M_SELECT);
constexpr int kWindowMax = 144;

bool up_char(uint16_t code)
{
    static const char kUp[] = "bhknrufptFRE";
    for (int k = 0; k < 12; ++k)
        if (code == static_cast<uint8_t>(kUp[k])) return true;
    return false;
}

// Reference height of the forced cut.
int32_t reference_height(const PVS_HANDLE* p, int pass)
{
    const PVS_RCOG_LINE& rl = p->line.rcog;
    if (pass == 0) {
        if (rl.stats[PVS_BL_N_TALL] > 0) return rl.stats[PVS_BL_TALL_H];
        if (rl.stats[PVS_BL_N_SMALL] > 0) {
            const int32_t x = rl.stats[PVS_BL_SMALL_H];
            return x + x / 4 + x / 8;
        }
    }
    return rl.max_height;
}

// Option of the valley search: Latin lines outside the card presets take the dips of small lines.
uint32_t valley_option(const PVS_HANDLE* p)
{
    const uint32_t option = p->preset.option;
    return (option & PVS_OPT_LATIN_CUTS) && !pvs_card_preset(p) ? option | PVS_OPT_FCD_SMALL : option;
}

}  // namespace

int32_t pvs_check_fcdcut(int32_t* verdict, const PVS_CHAR* slot, int32_t score_limit)
{
    if (!verdict || !slot) return kSelMissing;
    if (score_limit < 0) return kSelRange;
    const int32_t s = pvs_first_score(slot);
    if (s >= score_limit || slot->height <= slot->width) return 0;
    const uint16_t first = pvs_char_code(slot, 0);
    // The second candidate counts only behind a letter or digit: two touching letters read as a
    // sign (ff as '#', F second) still meet the forced cut.
    const bool sign = first < 0x80 && !std::isalnum(first);
    if (up_char(first)) {
        *verdict = PVS_V_REJECT;
    } else if (!sign && slot->cand_num > 1 && pvs_char_score(slot, 1) < score_limit &&
               up_char(pvs_char_code(slot, 1))) {
        *verdict = PVS_V_REJECT;
    }
    return 0;
}

int32_t pvs_fcd_make_histgram(int32_t* ink, int32_t* grey_sum, int n, const uint8_t* bin, const uint8_t* grey,
                              int row_step, int rows, int first)
{
    if (!ink || !grey_sum || !bin || !grey) return kFcMissing;
    if (n < 1 || n > kWindowMax || rows < 1 || rows > 64 || first < 0 || first + n > row_step || row_step > 2048)
        return kFcRange;
    for (int j = 0; j < n; ++j) {
        int32_t k = 0, g = 0;
        for (int r = 0; r < rows; ++r) {
            const int at = r * row_step + first + j;
            if (bin[at] == 0) {
                ++k;
                g += grey[at];
            }
        }
        ink[j] = k;
        grey_sum[j] = g;
    }
    return 0;
}

int32_t pvs_fcd_srch_hist_valley(int row_step, int rows, int first, int n, const int32_t* ink, const int32_t* grey_sum,
                                 int32_t* points, int32_t* count, int R, uint32_t option)
{
    if (!ink || !grey_sum || !points || !count) return kFcMissing;
    if (R <= 0 || n < 1 || n > kWindowMax || rows < 1 || rows > 64 || first < 0 || row_step < 1) return kFcRange;
    // Small Latin lines: letters joined by blur leave shallow, narrow dips between them.
    const bool small_latin = pvs_fcd_small(option, R);
    const int span = small_latin ? R / 7 + 1 : R / 5 + 1;
    *count = 0;
    for (int h = 0; h < n - span;) {
        if (ink[h] == 0 && (option & PVS_OPT_LATIN_CUTS)) break;
        if (h < span) {
            ++h;
            continue;
        }
        bool valley = true, eq_left = false, eq_right = false;
        for (int j = -span; j <= span && valley; ++j) {
            if (j == 0 || h + j < 0 || h + j >= n) continue;
            const int32_t k = ink[h + j];
            if (k < ink[h] || (k == ink[h] && grey_sum[h + j] > grey_sum[h])) valley = false;
            if (k == ink[h] && grey_sum[h + j] == grey_sum[h]) (j < 0 ? eq_left : eq_right) = true;
        }
        if (eq_left && eq_right) valley = false;
        if (valley && ink[h] > 0 && (small_latin ? 8 * ink[h] < 5 * R : ink[h] < R / 2)) {
            points[(*count)++] = first + h;
            if (*count >= PVS_FCD_POINTS) break;
            h += span + 1;
            continue;
        }
        ++h;
    }
    return 0;
}

int32_t pvs_fcd_laporder(int row_step, int rows, int first, int R, int count, int32_t* points, int32_t* lap,
                         const uint8_t* bin, const uint8_t* grey)
{
    if (!points || !lap || !bin || !grey) return kFcMissing;
    if (count < 0 || count > PVS_FCD_POINTS || rows < 1 || rows > 64 || row_step < 1 || row_step > 2048 || R < 0)
        return kFcRange;
    for (int k = 0; k < count; ++k) {
        const int q = points[k];
        if (q < 2 || q > row_step - 3) {
            lap[k] = 0;
            continue;
        }
        int32_t sum = 0, n = 0;
        for (int r = 0; r < rows; ++r) {
            const int at = r * row_step + q;
            if (bin[at - 2] == 0 && bin[at] == 0 && bin[at + 2] == 0) {
                sum += 2 * grey[at] - grey[at - 2] - grey[at + 2];
                ++n;
            }
        }
        lap[k] = n == 0 ? 32767 : sum / n;
    }
    // Far points first, then by descending value; equal keys keep their order.
    auto key_before = [&](int a, int b) {
        const bool fa = points[a] - first > R / 2, fb = points[b] - first > R / 2;
        if (fa != fb) return fa;
        return lap[a] > lap[b];
    };
    for (int pass = 0; pass < count; ++pass)
        for (int k = count - 1; k > 0; --k)
            if (key_before(k, k - 1)) {
                const int32_t tp = points[k], tl = lap[k];
                points[k] = points[k - 1];
                lap[k] = lap[k - 1];
                points[k - 1] = tp;
                lap[k - 1] = tl;
            }
    return 0;
}

// Upright boxes of the forced cut; *count boxes, or a verdict other than accept.
static int32_t fcd_cutexe(PVS_HANDLE* p, int32_t* verdict, PVS_BOX* boxes, int32_t* count, uint8_t* band, int W, int H,
                          const uint8_t* grey, int x, int R, int est)
{
    *count = 0;
    int n = est + R / 5 + 1;
    if (x + n > W) n = W - x;
    if (n > kWindowMax) {
        *verdict = PVS_V_REJECT;
        return 0;
    }
    if (n < 1) {
        *verdict = PVS_V_END;
        return 0;
    }
    int32_t ink[kWindowMax], gs[kWindowMax], pts[PVS_FCD_POINTS], lap[PVS_FCD_POINTS], np = 0;
    int32_t rc = pvs_fcd_make_histgram(ink, gs, n, band, grey, W, H, x);
    if (rc == 0) rc = pvs_fcd_srch_hist_valley(W, H, x, n, ink, gs, pts, &np, R, valley_option(p));
    if (rc == 0) rc = pvs_fcd_laporder(W, H, x, R, np, pts, lap, band, grey);
    if (rc != 0) return rc;
    if (np == 0) {
        *verdict = PVS_V_REJECT;
        return 0;
    }
    // The narrow window of a small Latin line finds more dips: all of them are tried.
    const int most = pvs_fcd_small(valley_option(p), R) ? PVS_FCD_POINTS : 5;
    if (np > most) np = most;
    for (int k = 0; k < np; ++k) {
        const int right = pts[k] - 1;
        if (right < x) continue;
        int32_t top = 0, bottom = 0, left = 0, last = 0;
        rc = pvs_srch_top(&top, band, W, H, 0, x, right);
        if (rc == 0) rc = pvs_srch_bottom(&bottom, band, W, H, H - 1, x, right);
        if (rc != 0) return rc;
        if (top == PVS_NONE) continue;
        rc = pvs_trim_box(p, band, W, H, x, right, nullptr, &top, &bottom);
        if (rc == 0) rc = pvs_srch_left(&left, band, W, x, top, bottom, right - x + 1);
        if (rc == 0 && left != PVS_NONE) rc = pvs_srch_right_rev(&last, band, W, right, top, bottom, right - left + 1);
        if (rc != 0) return rc;
        if (left == PVS_NONE || last == PVS_NONE) continue;
        rc = pvs_srch_top(&top, band, W, H, top, left, last);
        if (rc == 0) rc = pvs_srch_bottom(&bottom, band, W, H, bottom, left, last);
        if (rc != 0) return rc;
        if (top == PVS_NONE || bottom < top) continue;
        boxes[(*count)++] = {left, top, last - left + 1, bottom - top + 1};
    }
    *verdict = *count > 0 ? PVS_V_ACCEPT : PVS_V_REJECT;
    return 0;
}

// Boxes of the forced cut along the slant of an italic line, with their slanted bounds S and Z.
// The straightened binary and grey windows are built in the scratch (2 x 132 x 64 bytes).
static int32_t fcd_italic_boxes(PVS_HANDLE* p, int32_t* verdict, PVS_BOX* boxes, int32_t (*bounds)[2], int32_t* count,
                                const uint8_t* band, int W, int H, const uint8_t* grey, int x, int R, int slant_limit,
                                uint8_t* scratch)
{
    *count = 0;
    *verdict = PVS_V_REJECT;
    const int lean = (H - 1) / 4;
    if (W < lean) return 0;
    int32_t s = PVS_NONE;
    int32_t rc = pvs_srch_left_italic(&s, band, W, H, x, W + lean - x);
    if (rc != 0) return rc;
    if (s == PVS_NONE || s >= W) {
        *verdict = PVS_V_END;
        return 0;
    }
    int n = 2 * R <= 130 ? 2 * R : 132;
    if (n > W - s - 1) n = W - s - 1;
    if (slant_limit > 0 && n > slant_limit - s + 1) n = slant_limit - s + 1;
    if (n < lean || n < 5) return 0;
    uint8_t* bin = scratch;
    uint8_t* gw = scratch + n * H;
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < n; ++j) {
            const int c = s + j - i / 4;
            bin[i * n + j] = c < 0 ? 1 : band[i * W + c];
            gw[i * n + j] = c < 0 ? 255 : grey[i * W + c];
        }
    int32_t ink[kWindowMax], gs[kWindowMax], pts[PVS_FCD_POINTS], lap[PVS_FCD_POINTS], np = 0;
    rc = pvs_fcd_make_histgram(ink, gs, n, bin, gw, n, H, 0);
    if (rc == 0) rc = pvs_fcd_srch_hist_valley(n, H, 0, n, ink, gs, pts, &np, R, valley_option(p));
    if (rc == 0) rc = pvs_fcd_laporder(n, H, 0, R, np, pts, lap, bin, gw);
    if (rc != 0) return rc;
    if (np == 0) return 0;
    if (np > 5) np = 5;
    // Ink of band column c in rows top..bottom whose row passes the test.
    auto col_ink = [&](int c, int top, int bottom, auto row_ok) {
        if (c < 0 || c >= W) return false;
        for (int r = top; r <= bottom; ++r)
            if (row_ok(r) && band[r * W + c] == 0) return true;
        return false;
    };
    for (int k = 0; k < np; ++k) {
        const int K = pts[k];
        if (K < 1) return 0;
        int32_t top = 0, bottom = 0, f = 0, l = 0;
        rc = pvs_srch_top(&top, bin, n, H, 0, 0, K - 1);
        if (rc == 0) rc = pvs_srch_bottom(&bottom, bin, n, H, H - 1, 0, K - 1);
        if (rc != 0) return rc;
        if (top == PVS_NONE) return 0;
        rc = pvs_trim_box(p, bin, n, H, 0, K - 1, nullptr, &top, &bottom);
        if (rc == 0) rc = pvs_srch_left(&f, bin, n, 0, top, bottom, K);
        if (rc == 0 && f != PVS_NONE) rc = pvs_srch_right_rev(&l, bin, n, K - 1, top, bottom, K);
        if (rc != 0) return rc;
        if (f == PVS_NONE || l == PVS_NONE) return 0;
        const int S = s + f, Z = s + l;
        // Left edge: the first band column holding ink whose slanted column is at least S.
        int left = PVS_NONE;
        for (int c = S - (S < lean ? S : lean); c <= S && left == PVS_NONE; ++c)
            if (col_ink(c, top, bottom, [&](int r) { return r / 4 >= S - c; })) left = c;
        if (left == PVS_NONE) return 0;
        // Right edge: columns leftwards from Z; an edge followed by a gap gives way to the next ink.
        int a0 = top / 4;
        if (Z - top / 4 >= W) a0 = Z - W + 1;
        const int a1 = lean < K + top / 4 - 1 ? lean : K + top / 4 - 1;
        int right = PVS_NONE, phase = 0;
        for (int a = a0; a <= a1 && phase < 3; ++a) {
            const int c = Z - a;
            const bool has = col_ink(c, top, bottom, [&](int r) { return r / 4 <= a; });
            if (phase == 0 && has) {
                right = c;
                phase = 1;
            } else if (phase == 1 && !has) {
                right = PVS_NONE;
                phase = 2;
            } else if (phase == 2 && has) {
                right = c;
                phase = 3;
            }
        }
        if (right == PVS_NONE) return 0;
        if (phase == 3) {
            int new_top = PVS_NONE;
            for (int r = top; r < H && new_top == PVS_NONE; ++r) {
                const int from = S - r / 4 < 0 ? 0 : S - r / 4;
                for (int c = from; c <= right; ++c)
                    if (band[r * W + c] == 0) {
                        new_top = r;
                        break;
                    }
            }
            if (new_top == PVS_NONE) return 0;
            top = new_top;
        }
        const PVS_BOX box{left, top, right - left + 1, bottom - top + 1};
        if (box.w < 1 || box.h < 1) return 0;
        boxes[*count] = box;
        bounds[*count][0] = S;
        bounds[*count][1] = Z;
        ++*count;
    }
    *verdict = PVS_V_ACCEPT;
    return 0;
}

// Upright Latin lines: forced box k, read doubtfully into *best, gives way to the box of a later cut
// point read better: a narrower one that reads better with its rest (pvs_latin_piece_better), or a
// wider one read surely as a letter or digit (pvs_latin_sure_letter; half of a w read as v); of
// several, the one read best. When none does, the boxes ending at the columns after each narrower
// one up to the next stem meet the same test (pvs_latin_piece_to_stem; the arm of an r joined to an
// e, which a narrower box leaves out). The classifier's last box and store then stand as after
// reading the box taken.
static int32_t other_forced_box(PVS_HANDLE* p, PVS_CHAR* best, uint8_t* image, const uint8_t* band, int W, int H,
                                const PVS_BOX* boxes, int k, int n, int pass)
{
    const PVS_RCOG_BOX last = p->image.last_box;
    const int32_t count = p->image.store.count, cursor = p->image.store.cursor;
    PVS_CHAR piece{};
    piece.buf = -1;
    PVS_BOX pick{};
    bool picked = false;
    int32_t pick_score = pvs_first_score(best);
    const int end_k = boxes[k].x + boxes[k].w;
    for (int j = k + 1; j < n; ++j) {
        const int end_j = boxes[j].x + boxes[j].w;
        if (end_j == end_k) continue;
        bool better = false;
        int32_t rc = pvs_get_image(image, W, band, &boxes[j]);
        if (rc == 0) rc = pvs_line_classify(p, &piece, image, &boxes[j], pass);
        if (rc == 0 && end_j < end_k) rc = pvs_latin_piece_better(p, &better, band, W, H, best, &piece, pass);
        if (rc != 0) return rc;
        if (end_j > end_k) better = pvs_latin_sure_letter(&piece);
        if (better && pvs_first_score(&piece) < pick_score) {
            pick = boxes[j];
            picked = true;
            pick_score = pvs_first_score(&piece);
        }
    }
    for (int j = k + 1; j < n && !picked; ++j) {
        if (boxes[j].x + boxes[j].w >= end_k) continue;
        const int32_t before = pick_score;
        const int32_t rc = pvs_latin_piece_to_stem(p, &piece, &pick_score, band, W, H, best, boxes[j].x,
                                                   boxes[j].x + boxes[j].w, pass);
        if (rc != 0) return rc;
        if (pick_score < before) pick = {piece.x, piece.y, piece.width, piece.height};
    }
    picked = picked || pick.w > 0;
    p->image.last_box = last;
    p->image.store.count = count;
    p->image.store.cursor = cursor;
    if (!picked) return 0;
    const int32_t buf = best->buf;
    int32_t rc = pvs_get_image(image, W, band, &pick);
    if (rc == 0) rc = pvs_line_classify(p, best, image, &pick, pass);
    best->buf = buf;
    return rc;
}

int32_t pvs_forceprojection(PVS_HANDLE* p, int32_t* verdict, uint8_t* image, uint8_t* band, int W, int H, int x,
                            int slant_limit, int pass, int est)
{
    if (!p || !verdict || !image || !band) return kFcMissing;
    if (W < 5 || W > 2048 || H < 1 || H > 64 || x < 0 || x >= W || pass < 0 || pass > 1 || est < 1 || slant_limit < 0)
        return kFcRange;
    PVS_LINE_STATE& lr = p->line.lr;
    *verdict = PVS_V_ACCEPT;
    int32_t rc = pvs_check_fcdcut(verdict, &lr.cut[0], 275);
    if (rc == 0 && *verdict != PVS_V_REJECT && (p->preset.option & PVS_OPT_LATIN_CUTS))
        rc = pvs_check_fcdcut(verdict, &lr.cut[1], 275);
    if (rc != 0) return rc;
    if (*verdict == PVS_V_REJECT) return 0;
    const int32_t R = reference_height(p, pass);
    if (pass == 0 && p->line.rcog.stats[PVS_BL_SMALL_H] < 0) return kFcRange;
    if (R <= 0) {
        *verdict = PVS_V_REJECT;
        return 0;
    }
    const int lean = (H - 1) / 4;
    if (lr.italic && slant_limit > W + lean - 1) return kFcRange;
    const uint8_t* grey = static_cast<const uint8_t*>(pvs_mem_at(p, p->line.plane1, 2048 * 64));
    if (!grey) return kFcMissing;
    grey += lr.band_top * W;
    PVS_BOX boxes[PVS_FCD_POINTS];
    int32_t bounds[PVS_FCD_POINTS][2] = {};
    int32_t n = 0;
    rc = lr.italic ? fcd_italic_boxes(p, verdict, boxes, bounds, &n, band, W, H, grey, x, R, slant_limit, image)
                   : fcd_cutexe(p, verdict, boxes, &n, band, W, H, grey, x, R, est);
    if (rc != 0 || *verdict != PVS_V_ACCEPT) return rc;
    const int32_t limit = lr.pitch_flag == 1 ? (lr.score_limit < 0 ? 0x7FFFFFFF : lr.score_limit) : PVS_SCORE_LIMIT;
    // Upright Latin lines: a box read with a doubtful score is not taken at once; the boxes of the
    // later cut points are read too and the lowest first score is taken, so that a wide box over l
    // and i read as U does not hide the l alone.
    const bool latin_doubt = (p->preset.option & PVS_OPT_LATIN_CUTS) && !lr.italic;
    PVS_CHAR trial{};
    PVS_CHAR* best = &lr.cut[3];
    bool have = false;
    for (int k = 0; k < n; ++k) {
        if (lr.italic) {
            const int32_t S = bounds[k][0], Z = bounds[k][1];
            if (S < 0 || S > Z || Z > W + lean) return kFcRange;
            rc = pvs_get_image_italic(image, W, band, &boxes[k], S, Z);
        } else {
            rc = pvs_get_image(image, W, band, &boxes[k]);
        }
        if (rc == 0) rc = pvs_line_classify(p, &trial, image, &boxes[k], pass);
        if (rc != 0) return rc;
        trial.buf = best->buf;
        trial.italic_start = lr.italic ? bounds[k][0] : 0;
        trial.italic_end = lr.italic ? bounds[k][1] : 0;
        const int32_t s = pvs_first_score(&trial);
        if (s < limit && !(latin_doubt && s >= PVS_LATIN_WHOLE_DOUBT)) {
            *best = trial;
            *verdict = PVS_V_ACCEPT;
            if (latin_doubt && s >= PVS_LATIN_PAIR_DOUBT)
                return other_forced_box(p, best, image, band, W, H, boxes, k, n, pass);
            return 0;
        }
        if (!have || s < pvs_first_score(best)) {
            *best = trial;
            have = true;
        }
    }
    *verdict = have && pvs_first_score(best) < PVS_SCORE_NONE ? PVS_V_KEEP : PVS_V_REJECT;
    if (have && pvs_first_score(best) < limit) *verdict = PVS_V_ACCEPT;
    return 0;
}

int32_t pvs_forcecutout(int32_t* next, uint8_t* band, int W, int H, int cut_column, const PVS_CHAR* box, int italic)
{
    if (!next || !band || !box) return kFcMissing;
    if (W < 5 || W > 2048 || H < 1 || H > 64) return kFcRange;
    if (italic) return pvs_paint_italic(next, band, W, H, cut_column);
    *next = box->x + box->width;
    return 0;
}
