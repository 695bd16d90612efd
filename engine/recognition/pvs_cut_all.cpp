// Whole-projection cuts (Latin and Japanese forms), their acceptance test,
// the choice among the cut results and the skip over an unreadable run.
#include <cstring>

#include "pvs_line.h"

namespace {

constexpr int32_t kAllMissing = pvs_missing(PVS_M_ALLPROJ), kAllRange = pvs_range(PVS_M_ALLPROJ);
constexpr int32_t kJpMissing = pvs_missing(PVS_M_ALLPROJ_JP), kJpRange = pvs_range(PVS_M_ALLPROJ_JP);
constexpr int32_t kSelMissing = pvs_missing(PVS_M_SELECT), kSelRange = pvs_range(PVS_M_SELECT);
constexpr int32_t kMoveMissing = pvs_missing(PVS_M_MOVE), kMoveRange = pvs_range(PVS_M_MOVE);

int32_t abs_i(int32_t v)
{
    return v < 0 ? -v : v;
}

bool is_mw(uint16_t code)
{
    return code == 'm' || code == 'w' || code == 'M' || code == 'W';
}

bool letter_or_digit(const PVS_CHAR* c)
{
    if (c->cand_num <= 0) return false;
    const uint16_t code = pvs_char_code(c, 0);
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// Whether column c of the band is a stem of a box of rows y0..y1: inked over half their count.
bool stem_column(const uint8_t* band, int W, int c, int y0, int y1)
{
    int ink = 0;
    for (int r = y0; r <= y1; ++r)
        ink += band[r * W + c] == 0;
    return 2 * ink >= y1 - y0 + 1;
}

}  // namespace

void pvs_line_ctx(PVS_HANDLE* p, PVS_RCOG_CTX* ctx)
{
    ctx->option = p->preset.option;
    ctx->vertical = p->line.vertical;
    ctx->line = &p->line.rcog;
    ctx->last = &p->image.last_box;
    ctx->store = &p->image.store;
    ctx->dic = static_cast<PVS_DIC_INFO*>(pvs_mem_at(p, p->line.area2, sizeof(PVS_DIC_INFO)));
    ctx->work = static_cast<PVS_RCOG_WORK*>(pvs_mem_at(p, p->line.area3, sizeof(PVS_RCOG_WORK)));
    ctx->kernels = pvs_kernels_for(p->kernel_level);
    ctx->first_table = static_cast<const uint8_t*>(mo_ptr_get(&p->first_table));
}

int32_t pvs_line_classify(PVS_HANDLE* p, PVS_CHAR* slot, const uint8_t* image, const PVS_BOX* box, int pass,
                          bool free_offset)
{
    PVS_RCOG_CTX ctx;
    pvs_line_ctx(p, &ctx);
    ctx.free_offset = free_offset;
    const PVS_RCOG_BOX rb{box->x, box->y, box->w, box->h};
    slot->exclude = 0;
    const int32_t rc = pvs_recognition(&ctx, slot, image, &rb, pass);
    if (rc != 0) return rc;
    pvs_slot_set_box(slot, box);
    slot->reserved = -1;
    return 0;
}

// Line and character trims of a box over columns left..right (or the row edges), rows top..bottom.
int32_t pvs_trim_box(PVS_HANDLE* p, const uint8_t* band, int W, int H, int left, int right, const uint16_t* edges,
                     int32_t* top, int32_t* bottom)
{
    const PVS_LINE_STATE& lr = p->line.lr;
    int32_t rc = 0;
    const bool at_top = *top == 0 && lr.band_top == 0;
    const bool at_bottom = *bottom == H - 1 && lr.band_top + lr.band_h >= lr.bin_h;
    if (edges) {
        if (at_top) rc = pvs_trim_line_top_kern(band, W, left, edges, top, *bottom);
        if (rc == 0 && at_bottom) rc = pvs_trim_line_bottom_kern(band, W, left, edges, *top, bottom);
        if (rc == 0) rc = pvs_trim_char_top_kern(band, W, left, edges, top, *bottom);
        if (rc == 0) rc = pvs_trim_char_bottom_kern(band, W, left, edges, *top, bottom);
    } else {
        if (at_top) rc = pvs_trim_line_top(band, W, left, right, top, *bottom);
        if (rc == 0 && at_bottom) rc = pvs_trim_line_bottom(band, W, left, right, *top, bottom);
        if (rc == 0) rc = pvs_trim_char_top(band, W, left, right, top, *bottom);
        if (rc == 0) rc = pvs_trim_char_bottom(band, W, left, right, *top, bottom);
    }
    return rc;
}

// Box of columns x..right after the trims, narrowed to its ink. verdict: accept when a box was made.
static int32_t ink_box(PVS_HANDLE* p, const uint8_t* band, int W, int H, int x, int right, PVS_BOX* box,
                       int32_t* verdict, bool backwards)
{
    int32_t top = 0, bottom = 0, rc = 0;
    rc = pvs_srch_top(&top, band, W, H, 0, x, right);
    if (rc == 0) rc = pvs_srch_bottom(&bottom, band, W, H, H - 1, x, right);
    if (rc != 0) return rc;
    if (top == PVS_NONE) {
        *verdict = PVS_V_END;
        return 0;
    }
    rc = pvs_trim_box(p, band, W, H, x, right, nullptr, &top, &bottom);
    if (rc != 0) return rc;
    int32_t left = 0, r2 = 0;
    rc = pvs_srch_left(&left, band, W, x, top, bottom, right - x + 1);
    if (rc != 0) return rc;
    if (left == PVS_NONE) {
        *verdict = PVS_V_END;
        return 0;
    }
    if (backwards) {
        rc = pvs_srch_right_rev(&r2, band, W, right, top, bottom, right - left + 1);
        if (rc != 0) return rc;
        if (r2 == PVS_NONE) {
            *verdict = PVS_V_REJECT;
            return 0;
        }
    } else {
        rc = pvs_srch_right(&r2, band, W, left, top, bottom, right - left + 1);
        if (rc != 0) return rc;
        if (r2 == PVS_NONE) r2 = right;
    }
    rc = pvs_srch_top(&top, band, W, H, top, left, r2);
    if (rc == 0) rc = pvs_srch_bottom(&bottom, band, W, H, bottom, left, r2);
    if (rc != 0) return rc;
    if (top == PVS_NONE || bottom < top) {
        *verdict = PVS_V_REJECT;
        return 0;
    }
    *box = {left, top, r2 - left + 1, bottom - top + 1};
    *verdict = PVS_V_ACCEPT;
    return 0;
}

int32_t pvs_check_allcut(int32_t* verdict, const PVS_CHAR* slot, int pitch_flag, int32_t score_limit)
{
    if (!verdict || !slot) return kAllMissing;
    if (pitch_flag < 0 || pitch_flag > 2 || score_limit < 0 || slot->width < 1 || slot->width > 2048 ||
        slot->height < 1 || slot->height > 64)
        return kAllRange;
    const int32_t w = slot->width, h = slot->height, s = pvs_first_score(slot);
    *verdict = PVS_V_ACCEPT;
    if (slot->cand_num > 0 && is_mw(pvs_char_code(slot, 0))) {
        if (w >= 2 * h - h / 4) {
            *verdict = PVS_V_KEEP;
        } else if ((w >= 2 * h - h / 2 || w - w / 8 < h) && s > 170) {
            *verdict = PVS_V_KEEP;
        }
    }
    const int32_t limit = pitch_flag == 1 ? score_limit : PVS_SCORE_LIMIT;
    if (s >= limit) *verdict = PVS_V_KEEP;
    return 0;
}

int32_t pvs_check_allcut_latin(int32_t* verdict, const PVS_CHAR* slot, int pitch_flag, int32_t score_limit)
{
    const int32_t rc = pvs_check_allcut(verdict, slot, pitch_flag, score_limit);
    if (rc == 0 && *verdict == PVS_V_ACCEPT && pvs_first_score(slot) >= PVS_LATIN_WHOLE_DOUBT) *verdict = PVS_V_KEEP;
    return rc;
}

int32_t pvs_allprojection(PVS_HANDLE* p, int32_t* verdict, uint8_t* image, uint8_t* band, int W, int H, int x, int pass,
                          int est, int endmark)
{
    if (!p || !verdict || !image || !band) return kAllMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64 || x < 0 || x > W || pass < 0 || pass > 1 || est < 1 || est > W ||
        endmark < 0 || endmark > 1)
        return kAllRange;
    PVS_CHAR* slot = &p->line.lr.cut[0];
    if (p->line.lr.italic) {
        *verdict = PVS_V_REJECT;
        return 0;
    }
    int32_t right = 0;
    int32_t rc = pvs_srch_right(&right, band, W, x, 0, H - 1, est);
    if (rc != 0) return rc;
    if (right == PVS_NONE) {
        if (endmark == 0) {
            *verdict = PVS_V_REJECT;
            return 0;
        }
        right = x + est - 1;
    }
    if (right >= W) right = W - 1;
    if (right < x) {
        *verdict = PVS_V_END;
        return 0;
    }
    PVS_BOX box{};
    rc = ink_box(p, band, W, H, x, right, &box, verdict, false);
    if (rc != 0 || *verdict != PVS_V_ACCEPT) return rc;
    rc = pvs_get_image(image, W, band, &box);
    if (rc == 0) rc = pvs_line_classify(p, slot, image, &box, pass);
    if (rc != 0) return rc;
    const PVS_LINE_STATE& lr = p->line.lr;
    return pvs_check_allcut_latin(verdict, slot, lr.pitch_flag, lr.score_limit);
}

// Boxes from x to the end of the first, second, ... ink run within the estimated width, narrowed
// to their ink, in ascending deviation of their width from the reference width (stable).
// *n 0 with *verdict reject when there is no box; *verdict end or reject when a box has no ink.
static int32_t jp_run_boxes(PVS_HANDLE* p, int32_t* verdict, PVS_BOX* boxes, int* n, const uint8_t* band, int W, int H,
                            int x, int est, int endmark)
{
    const PVS_LINE_STATE& lr = p->line.lr;
    int32_t rights[5];
    int budget = est, run_start = x;
    int32_t r = 0;
    *n = 0;
    int32_t rc = pvs_srch_right(&r, band, W, x, 0, H - 1, budget);
    if (rc != 0) return rc;
    int count = 0;
    for (int k = 0; k < 5; ++k) {
        if (r == PVS_NONE) {
            if (endmark == 1 && run_start < W - 1) rights[count++] = x + est - 1 < W ? x + est - 1 : W - 1;
            break;
        }
        rights[count++] = r;
        budget -= r - run_start + 1;
        if (budget <= 0) break;
        int32_t nx = 0;
        rc = pvs_srch_left(&nx, band, W, r + 1, 0, H - 1, budget);
        if (rc != 0) return rc;
        if (nx == PVS_NONE) break;
        budget -= nx - (r + 1);
        if (budget <= 0) break;
        run_start = nx;
        rc = pvs_srch_right(&r, band, W, nx, 0, H - 1, budget);
        if (rc != 0) return rc;
    }
    if (count == 0) {
        *verdict = PVS_V_REJECT;
        return 0;
    }
    PVS_BOX found[5];
    int32_t dev[5];
    const int32_t ref = lr.pitch_flag == 1 ? lr.pitch : p->line.rcog.max_height;
    for (int k = 0; k < count; ++k) {
        int32_t v = 0;
        rc = ink_box(p, band, W, H, x, rights[k], &found[k], &v, true);
        if (rc != 0) return rc;
        if (v != PVS_V_ACCEPT) {
            *verdict = v;
            return 0;
        }
        dev[k] = abs_i(found[k].w - ref);
    }
    int order[5] = {0, 1, 2, 3, 4};
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && dev[order[j]] < dev[order[j - 1]]; --j) {
            const int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    for (int i = 0; i < count; ++i)
        boxes[i] = found[order[i]];
    *n = count;
    *verdict = PVS_V_ACCEPT;
    return 0;
}

// Reads one whole-projection box into *trial and gives pvs_check_allcut's verdict.
static int32_t read_whole_box(PVS_HANDLE* p, PVS_CHAR* trial, uint8_t* image, const uint8_t* band, int W,
                              const PVS_BOX& b, int pass, int32_t* v)
{
    const PVS_LINE_STATE& lr = p->line.lr;
    int32_t rc = pvs_get_image(image, W, band, &b);
    if (rc == 0) rc = pvs_line_classify(p, trial, image, &b, pass);
    if (rc == 0) rc = pvs_check_allcut(v, trial, lr.pitch_flag, lr.score_limit);
    return rc;
}

int32_t pvs_allprojection_jp(PVS_HANDLE* p, int32_t* verdict, uint8_t* band, int W, int H, int x, int pass, int est,
                             int endmark)
{
    if (!p || !verdict || !band) return kJpMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64 || x < 0 || x > W || pass < 0 || pass > 1 || est < 1 || est > W ||
        endmark < 0 || endmark > 1)
        return kJpRange;
    uint8_t* image = pvs_char_image(p);
    if (!image) return kJpMissing;
    PVS_LINE_STATE& lr = p->line.lr;
    PVS_BOX boxes[5];
    int n = 0;
    int32_t rc = jp_run_boxes(p, verdict, boxes, &n, band, W, H, x, est, endmark);
    if (rc != 0 || n == 0) return rc;
    PVS_CHAR trial;
    std::memset(&trial, 0, sizeof trial);
    PVS_CHAR* best = &lr.cut[0];
    bool have = false;
    for (int i = 0; i < n; ++i) {
        int32_t v = PVS_V_KEEP;
        rc = read_whole_box(p, &trial, image, band, W, boxes[i], pass, &v);
        if (rc != 0) return rc;
        if (v == PVS_V_ACCEPT) {
            trial.buf = best->buf;
            *best = trial;
            *verdict = PVS_V_ACCEPT;
            return 0;
        }
        if (!have || pvs_first_score(&trial) < pvs_first_score(best)) {
            trial.buf = best->buf;
            *best = trial;
            have = true;
        }
    }
    *verdict = have && pvs_first_score(best) < PVS_SCORE_NONE ? PVS_V_KEEP : PVS_V_REJECT;
    return 0;
}

int32_t pvs_allprojection_joined(PVS_HANDLE* p, int32_t* verdict, uint8_t* band, int W, int H, int x, int pass, int est,
                                 int endmark)
{
    if (!p || !verdict || !band) return kAllMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64 || x < 0 || x > W || pass < 0 || pass > 1 || est < 1 || est > W ||
        endmark < 0 || endmark > 1)
        return kAllRange;
    uint8_t* image = pvs_char_image(p);
    if (!image) return kAllMissing;
    PVS_LINE_STATE& lr = p->line.lr;
    PVS_CHAR* slot = &lr.cut[0];
    if (slot->cand_num <= 0) return 0;
    // The first run alone is the Latin box already read; only boxes over further runs compete.
    int32_t first_right = 0;
    int32_t rc = pvs_srch_right(&first_right, band, W, x, 0, H - 1, est);
    if (rc != 0 || first_right == PVS_NONE) return rc;
    PVS_BOX boxes[5];
    int n = 0;
    int32_t v = PVS_V_REJECT;
    rc = jp_run_boxes(p, &v, boxes, &n, band, W, H, x, est, endmark);
    if (rc != 0 || v != PVS_V_ACCEPT) return rc;
    const uint16_t first_score = pvs_first_score(slot);
    const PVS_RCOG_BOX last = p->image.last_box;
    PVS_CHAR trial;
    std::memset(&trial, 0, sizeof trial);
    for (int i = 0; i < n; ++i) {
        if (boxes[i].x + boxes[i].w - 1 <= first_right) continue;
        rc = read_whole_box(p, &trial, image, band, W, boxes[i], pass, &v);
        if (rc != 0) return rc;
        if (v == PVS_V_ACCEPT && (trial.attr[0] & PVS_ATTR_FULL_SIZE) && pvs_first_score(&trial) < first_score) {
            trial.buf = slot->buf;
            *slot = trial;
            *verdict = PVS_V_ACCEPT;
            return 0;
        }
    }
    // Nothing taken: the division and forced cuts meet the first run as if no other box had been read.
    p->image.last_box = last;
    return 0;
}

int32_t pvs_selcutid(int32_t* chosen, const PVS_CHAR* cuts)
{
    if (!chosen || !cuts) return kSelMissing;
    int32_t best = PVS_SCORE_NONE;
    *chosen = PVS_CUT_NONE;
    for (int k = 0; k < PVS_CUT_RESULTS; ++k) {
        if (cuts[k].cand_num <= 0) continue;
        const int32_t s = pvs_char_score(&cuts[k], 0);
        if (s < best) {
            best = s;
            *chosen = k;
        }
    }
    return 0;
}

bool pvs_latin_take_at_once(const PVS_CHAR* cuts, const int32_t* verdicts, int k)
{
    // A wide m or w is kept for the selection whatever its score; a piece of it that scores worse
    // must not be taken before the selection compares the two.
    return verdicts[0] != PVS_V_KEEP || pvs_first_score(&cuts[k]) < pvs_first_score(&cuts[0]);
}

bool pvs_latin_pair_like(const PVS_CHAR* whole)
{
    return whole->cand_num > 0 && pvs_char_code(whole, 0) == 'm';
}
bool pvs_latin_pair_doubtful(const PVS_CHAR* whole, int32_t verdict)
{
    return verdict == PVS_V_ACCEPT && whole->cand_num > 0 && !pvs_latin_pair_like(whole) &&
           pvs_first_score(whole) >= PVS_LATIN_PAIR_DOUBT;
}
bool pvs_latin_whole_doubtful(const PVS_CHAR* whole, int32_t verdict, int pitch_flag, int32_t score_limit)
{
    int32_t plain = PVS_V_REJECT;
    return verdict == PVS_V_KEEP && whole->cand_num > 0 &&
           pvs_check_allcut(&plain, whole, pitch_flag, score_limit) == 0 && plain == PVS_V_ACCEPT;
}
bool pvs_jp_pair_like(const PVS_CHAR* box)
{
    return box->cand_num > 0 && pvs_char_code(box, 0) == PVS_CODE_DITTO && pvs_first_score(box) >= PVS_DITTO_DOUBT;
}

// Reads the ink of rows y0..y1 between columns from(r) and to(r) as one box into *out; unless
// kept, the classifier's last box and store stay as they were. *out has no candidates without ink.
template <typename From, typename To>
static int32_t read_span(PVS_HANDLE* p, PVS_CHAR* out, const uint8_t* band, int W, int y0, int y1, From from, To to,
                         int pass, bool keep, bool free_offset = false)
{
    int left = W, right = -1, top = y1 + 1, bottom = -1;
    for (int r = y0; r <= y1; ++r)
        for (int c = from(r); c <= to(r); ++c)
            if (band[r * W + c] == 0) {
                left = c < left ? c : left;
                right = c > right ? c : right;
                top = r < top ? r : top;
                bottom = r;
            }
    const int32_t buf = out->buf;
    *out = PVS_CHAR{};
    out->buf = buf;
    if (right < 0) return 0;
    const PVS_BOX box{left, top, right - left + 1, bottom - top + 1};
    uint8_t* image = pvs_char_image(p);
    if (!image) return kSelMissing;
    for (int i = 0; i < box.h; ++i)
        for (int j = 0; j < box.w; ++j) {
            const int r = box.y + i, c = box.x + j;
            image[i * box.w + j] = (c >= from(r) && c <= to(r) && band[r * W + c] == 0) ? 0 : 1;
        }
    const PVS_RCOG_BOX last = p->image.last_box;
    const int32_t count = p->image.store.count, cursor = p->image.store.cursor;
    const int32_t rc = pvs_line_classify(p, out, image, &box, pass, free_offset);
    if (!keep) {
        p->image.last_box = last;
        p->image.store.count = count;
        p->image.store.cursor = cursor;
    }
    return rc;
}

// What cut result k (1 or 3) leaves of cut result w (0 or 3), read as one box into *rest.
static int32_t read_rest(PVS_HANDLE* p, PVS_CHAR* rest, const uint8_t* band, int W, int H, int w, int k, int pass)
{
    if (W < 1 || W > 2048 || H < 1 || H > 64 || (k != 1 && k != 3) || (w != 0 && w != 3) || w == k) return kSelRange;
    PVS_LINE_STATE& lr = p->line.lr;
    const PVS_CHAR& whole = lr.cut[w];
    *rest = PVS_CHAR{};
    rest->buf = -1;
    const int x0 = whole.x, x1 = whole.x + whole.width - 1, y0 = whole.y, y1 = whole.y + whole.height - 1;
    if (x0 < 0 || x1 >= W || y0 < 0 || y1 >= H || x1 < x0 || y1 < y0) return kSelRange;
    // Ink of the whole box right of the piece: right of each row edge (division) or of the forced box.
    auto from = [&](int r) -> int {
        const int e = k == 1 ? lr.edges[r] : lr.cut[3].x + lr.cut[3].width;
        return e > x0 ? e : x0;
    };
    return read_span(
        p, rest, band, W, y0, y1, from, [&](int) { return x1; }, pass, false);
}

int32_t pvs_rest_score(PVS_HANDLE* p, int32_t* score, const uint8_t* band, int W, int H, int w, int k, int pass)
{
    if (!p || !score || !band) return kSelMissing;
    *score = PVS_SCORE_NONE;
    PVS_CHAR rest{};
    const int32_t rc = read_rest(p, &rest, band, W, H, w, k, pass);
    if (rc != 0) return rc;
    *score = pvs_first_score(&rest);
    return 0;
}

bool pvs_latin_bar(uint16_t code)
{
    return code == 'l' || code == '1' || code == 'I' || code == '|' || code == 'i' || code == '!' || code == ']';
}

bool pvs_dotted_bar(PVS_CHAR* box, const uint8_t* band, int W, int H)
{
    if (!box || !band || box->cand_num <= 0) return false;
    const uint16_t first = pvs_char_code(box, 0);
    if (first != 'l' && first != '1' && first != 'I' && first != '|') return false;
    if (pvs_stem_shape(band, W, H, box) != PVS_STEM_DOTTED) return false;
    pvs_put_first(box, 'i');
    return true;
}

bool pvs_latin_bowl_and_bar(const PVS_CHAR* piece, const PVS_CHAR* rest)
{
    if (piece->cand_num <= 0 || rest->cand_num <= 0) return false;
    const uint16_t a = pvs_char_code(piece, 0);
    const bool bowl = a == 'c' || a == 'o';
    return bowl && pvs_latin_bar(pvs_char_code(rest, 0)) && rest->y >= piece->y &&
           8 * rest->height <= 9 * piece->height;
}

bool pvs_latin_bar_stem(const uint8_t* band, int W, int H, const PVS_CHAR* box)
{
    if (box->cand_num <= 0 || !pvs_latin_bar(pvs_char_code(box, 0))) return true;
    const int x1 = box->x + box->width < W ? box->x + box->width : W;
    const int y1 = box->y + box->height < H ? box->y + box->height : H;
    for (int c = box->x < 0 ? 0 : box->x; c < x1; ++c) {
        int run = 0;
        for (int r = box->y < 0 ? 0 : box->y; r < y1; ++r) {
            run = band[r * W + c] == 0 ? run + 1 : 0;
            if (2 * run >= box->height) return true;
        }
    }
    return false;
}

bool pvs_latin_side_by_side(const PVS_CHAR* whole)
{
    return whole->width >= whole->height + whole->height / 4;
}

bool pvs_latin_sure_letter(const PVS_CHAR* box)
{
    return letter_or_digit(box) && pvs_first_score(box) < PVS_LATIN_PAIR_DOUBT;
}

// A piece and its rest that read better than their whole, neither a bar without a stem.
static bool pair_splits(const uint8_t* band, int W, int H, const PVS_CHAR* whole, const PVS_CHAR* piece,
                        const PVS_CHAR* rest)
{
    return pvs_latin_pair_reads_better(whole, piece, rest) && pvs_latin_bar_stem(band, W, H, piece) &&
           pvs_latin_bar_stem(band, W, H, rest);
}

int32_t pvs_latin_piece_better(PVS_HANDLE* p, bool* better, const uint8_t* band, int W, int H, const PVS_CHAR* whole,
                               const PVS_CHAR* piece, int pass)
{
    if (!p || !better || !band || !whole || !piece) return kSelMissing;
    *better = false;
    const int from = piece->x + piece->width, x1 = whole->x + whole->width - 1;
    const int y0 = whole->y, y1 = whole->y + whole->height - 1;
    if (x1 >= W || y0 < 0 || y1 >= H || y1 < y0 || from < 0 || from > x1) return kSelRange;
    if (!letter_or_digit(piece)) return 0;
    PVS_CHAR rest{};
    rest.buf = -1;
    const int32_t rc = read_span(
        p, &rest, band, W, y0, y1, [&](int) { return from; }, [&](int) { return x1; }, pass, false);
    *better = rc == 0 && pair_splits(band, W, H, whole, piece, &rest);
    return rc;
}

bool pvs_latin_pair_reads_better(const PVS_CHAR* whole, const PVS_CHAR* piece, const PVS_CHAR* rest)
{
    return whole->cand_num > 0 && letter_or_digit(piece) && letter_or_digit(rest) &&
           !pvs_latin_bowl_and_bar(piece, rest) && pvs_first_score(piece) < pvs_first_score(whole) &&
           pvs_first_score(rest) < pvs_first_score(whole);
}

int32_t pvs_latin_piece_to_stem(PVS_HANDLE* p, PVS_CHAR* piece, int32_t* score, const uint8_t* band, int W, int H,
                                const PVS_CHAR* whole, int x0, int from, int pass)
{
    if (!p || !piece || !score || !band || !whole) return kSelMissing;
    const int x1 = whole->x + whole->width - 1, y0 = whole->y, y1 = whole->y + whole->height - 1;
    if (x0 < 0 || x1 >= W || y0 < 0 || y1 >= H || y1 < y0 || from < x0) return kSelRange;
    PVS_CHAR trial{};
    trial.buf = -1;
    for (int e = from; e < x1 && !stem_column(band, W, e, y0, y1); ++e) {
        bool better = false;
        int32_t rc = read_span(
            p, &trial, band, W, y0, y1, [&](int) { return x0; }, [&](int) { return e; }, pass, false);
        if (rc == 0 && trial.cand_num > 0) rc = pvs_latin_piece_better(p, &better, band, W, H, whole, &trial, pass);
        if (rc != 0) return rc;
        if (better && pvs_first_score(&trial) < *score) {
            *score = pvs_first_score(&trial);
            *piece = trial;
        }
    }
    return 0;
}

// Upright Latin lines: the forced cut falls at the thinnest column, which may lie inside the first
// letter (the arch of an f whose hook touches the next letter). The columns after it up to the next
// stem (a column inked over half the whole's height) are tried as the piece's end too; while none
// has read better, a whole at least a quarter wider than high (two round letters joined along their
// sides, 00 read as M, whose thin middles are the forced cut's valleys) has the columns past its
// stems tried as well. The end whose piece and rest read best is kept in cut result 3 when it beats
// *best.
static int32_t widen_forced(PVS_HANDLE* p, const uint8_t* band, int W, int w, int pass, int32_t* best, int32_t* chosen)
{
    PVS_LINE_STATE& lr = p->line.lr;
    const PVS_CHAR& whole = lr.cut[w];
    const PVS_CHAR& forced = lr.cut[3];
    const int x0 = forced.x, x1 = whole.x + whole.width - 1, y0 = whole.y, y1 = whole.y + whole.height - 1;
    int end = PVS_NONE;
    PVS_CHAR piece{}, rest{}, kept{};
    piece.buf = rest.buf = kept.buf = -1;
    const bool side_by_side = pvs_latin_side_by_side(&whole);
    for (int e = forced.x + forced.width; e < x1; ++e) {
        if (stem_column(band, W, e, y0, y1)) {
            if (end == PVS_NONE && side_by_side) continue;
            break;
        }
        int32_t rc = read_span(
            p, &piece, band, W, y0, y1, [&](int) { return x0; }, [&](int) { return e; }, pass, false);
        if (rc == 0 && piece.cand_num > 0)
            rc = read_span(
                p, &rest, band, W, y0, y1, [&](int) { return e + 1; }, [&](int) { return x1; }, pass, false);
        if (rc != 0) return rc;
        if (!letter_or_digit(&piece) || !letter_or_digit(&rest) || pvs_latin_bowl_and_bar(&piece, &rest)) continue;
        const int32_t s = pvs_first_score(&piece), t = pvs_first_score(&rest), worse = s > t ? s : t;
        if (worse < *best) {
            *best = worse;
            end = e;
        }
    }
    if (end == PVS_NONE) return 0;
    kept.buf = lr.cut[3].buf;
    const int32_t rc = read_span(
        p, &kept, band, W, y0, y1, [&](int) { return x0; }, [&](int) { return end; }, pass, true);
    if (rc != 0 || kept.cand_num <= 0) return rc;
    lr.cut[3] = kept;
    *chosen = 3;
    return 0;
}

int32_t pvs_choose_split(PVS_HANDLE* p, int32_t* chosen, const uint8_t* band, int W, int H, int w, int pass)
{
    if (!p || !chosen) return kSelMissing;
    if (w != 0 && w != 3) return kSelRange;
    PVS_LINE_STATE& lr = p->line.lr;
    const int32_t s0 = pvs_first_score(&lr.cut[w]);
    const bool latin_upright = !lr.italic && (p->preset.option & PVS_OPT_LATIN_CUTS);
    const bool by_sum = latin_upright && w == 0 && pvs_latin_pair_doubtful(&lr.cut[0], lr.verdict[0]);
    int32_t best = s0;
    *chosen = w;
    for (int k = 1; k <= 3; k += 2) {
        if (k == w || lr.verdict[k] != PVS_V_ACCEPT || lr.cut[k].cand_num <= 0) continue;
        const int32_t s = pvs_first_score(&lr.cut[k]);
        if (s >= s0) continue;
        PVS_CHAR rest_box{};
        const int32_t rc = read_rest(p, &rest_box, band, W, H, w, k, pass);
        if (rc != 0) return rc;
        // A single-storey a: its bowl read as c and its stem, no taller than the bowl, as a bar.
        if (latin_upright && w == 0 && pvs_latin_bowl_and_bar(&lr.cut[k], &rest_box)) continue;
        const int32_t rest = pvs_first_score(&rest_box);
        const int32_t worse = by_sum ? s + rest : rest > s ? rest : s;
        if (by_sum && !pair_splits(band, W, H, &lr.cut[0], &lr.cut[k], &rest_box)) continue;
        if (rest < PVS_SCORE_NONE && worse < best) {
            best = worse;
            *chosen = k;
        }
    }
    if (w == 0 && latin_upright && s0 >= PVS_LATIN_WHOLE_DOUBT && lr.verdict[3] == PVS_V_ACCEPT &&
        lr.cut[3].cand_num > 0)
        return widen_forced(p, band, W, w, pass, &best, chosen);
    return 0;
}

// Codes of the engine's Japanese dictionaries: kana from the first hiragana, kanji from the first
// level-one kanji.
static bool jp_kana(uint16_t code)
{
    return code >= 0x829F && code <= 0x8396;
}
static bool jp_kana_or_kanji(uint16_t code)
{
    return jp_kana(code) || code >= 0x889F;
}

int32_t pvs_jp_join_square(PVS_HANDLE* p, int32_t* chosen, const uint8_t* band, int W, int H, int pass)
{
    if (!p || !chosen || !band) return kSelMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64 || *chosen < 0 || *chosen >= PVS_CUT_RESULTS) return kSelRange;
    PVS_LINE_STATE& lr = p->line.lr;
    const PVS_CHAR& piece = lr.cut[*chosen];
    const int32_t square = lr.pitch_flag == 1 ? lr.pitch : p->line.rcog.max_height;
    const uint16_t code = pvs_char_code(&piece, 0);
    if (lr.italic || piece.cand_num <= 0 || square < 4 || 2 * piece.width > square || jp_kana(code))
        return 0;
    const int x0 = piece.x, piece_right = piece.x + piece.width - 1;
    if (x0 < 0 || piece_right >= W) return kSelRange;
    // The ink runs after the piece that end within the square.
    const int limit = x0 + square + square / 8 - 1 < W ? x0 + square + square / 8 - 1 : W - 1;
    int right = piece_right;
    for (int pos = piece_right + 1; pos <= limit;) {
        int32_t nx = 0, end = 0;
        int32_t rc = pvs_srch_left(&nx, band, W, pos, 0, H - 1, limit - pos + 1);
        if (rc != 0) return rc;
        if (nx == PVS_NONE) break;
        rc = pvs_srch_right(&end, band, W, nx, 0, H - 1, W - nx);
        if (rc != 0) return rc;
        if (end == PVS_NONE) end = W - 1;
        if (end > limit) break;
        right = end;
        pos = end + 1;
    }
    if (right == piece_right) return 0;
    // The joined box first: the rest is read only when the join reads as kana or kanji worse than
    // the piece. The classifier's last box and store stay as they were unless the join is taken.
    // In a column the join's place across it says nothing of its offset (a kana of parts one above
    // the other, ワ, would meet the offset of its horizontal models): it is read with the offset free.
    const PVS_RCOG_BOX last = p->image.last_box;
    const int32_t count = p->image.store.count, cursor = p->image.store.cursor;
    PVS_CHAR joined{}, rest{};
    joined.buf = lr.cut[0].buf;
    rest.buf = -1;
    int32_t rc = read_span(
        p, &joined, band, W, 0, H - 1, [&](int) { return x0; }, [&](int) { return right; }, pass, true,
        p->line.vertical != 0);
    if (rc != 0) return rc;
    const int32_t js = pvs_first_score(&joined), s = pvs_first_score(&piece);
    bool take = joined.cand_num > 0 && jp_kana_or_kanji(pvs_char_code(&joined, 0)) && js < PVS_SCORE_NONE;
    if (take && js > s) {
        rc = read_span(
            p, &rest, band, W, 0, H - 1, [&](int) { return piece_right + 1; }, [&](int) { return right; }, pass,
            false);
        if (rc != 0) return rc;
        take = rest.cand_num > 0 && js <= pvs_first_score(&rest);
    }
    if (!take) {
        p->image.last_box = last;
        p->image.store.count = count;
        p->image.store.cursor = cursor;
        return 0;
    }
    lr.cut[0] = joined;
    lr.verdict[0] = PVS_V_ACCEPT;
    *chosen = 0;
    return 0;
}

// A Latin letter or a sign of an address or link that stands between letters: '/', '.', '@', '-',
// ':', '_'.
static bool latin_sign(const PVS_CHAR* c)
{
    if (c->cand_num <= 0) return false;
    const uint16_t code = pvs_char_code(c, 0);
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == '/' || code == '.' ||
           code == '@' || code == '-' || code == ':' || code == '_';
}

int32_t pvs_jp_split_in_latin_run(PVS_HANDLE* p, int32_t* chosen, const uint8_t* band, int W, int H, int pass,
                                  const PVS_CHAR* read, int n)
{
    if (!p || !chosen || !band || (!read && n > 0)) return kSelMissing;
    if (n < 2 || !latin_sign(&read[n - 2])) return 0;
    const PVS_CHAR* before = &read[n - 1];
    if (W < 1 || W > 2048 || H < 1 || H > 64 || *chosen < 0 || *chosen >= PVS_CUT_RESULTS) return kSelRange;
    PVS_LINE_STATE& lr = p->line.lr;
    const PVS_CHAR& whole = lr.cut[*chosen];
    if (lr.italic || p->line.vertical != 0 || whole.cand_num <= 0 || before->cand_num <= 0) return 0;
    const uint16_t code = pvs_char_code(&whole, 0);
    if (code < 0x100 || code == 0x8140 || !latin_sign(before)) return 0;
    // Wider than the letter before it (a mark before it: than half the line's highest character).
    const int32_t letter = letter_or_digit(before) ? before->width : p->line.rcog.max_height / 2;
    if (whole.width <= letter || whole.width < 4) return 0;
    const int x0 = whole.x, x1 = whole.x + whole.width - 1, y0 = whole.y, y1 = whole.y + whole.height - 1;
    if (x0 < 0 || x1 >= W || y0 < 0 || y1 >= H) return kSelRange;
    const PVS_RCOG_BOX last = p->image.last_box;
    const int32_t count = p->image.store.count, cursor = p->image.store.cursor;
    // Every column of the middle half as the end of the left piece; the pair read best is kept
    // when both pieces read as Latin letters or marks better than the whole.
    int32_t best = pvs_first_score(&whole);
    int end = -1;
    PVS_CHAR piece{}, rest{};
    piece.buf = rest.buf = -1;
    for (int e = x0 + whole.width / 4; e <= x1 - whole.width / 4 && e < x1; ++e) {
        int32_t rc = read_span(
            p, &piece, band, W, y0, y1, [&](int) { return x0; }, [&](int) { return e; }, pass, false);
        if (rc == 0 && latin_sign(&piece))
            rc = read_span(
                p, &rest, band, W, y0, y1, [&](int) { return e + 1; }, [&](int) { return x1; }, pass, false);
        else
            rest.cand_num = 0;
        if (rc != 0) return rc;
        if (!latin_sign(&piece) || !latin_sign(&rest)) continue;
        const int32_t s = pvs_first_score(&piece), t = pvs_first_score(&rest), worse = s > t ? s : t;
        if (worse < best) {
            best = worse;
            end = e;
        }
    }
    p->image.last_box = last;
    p->image.store.count = count;
    p->image.store.cursor = cursor;
    if (end < 0) return 0;
    PVS_CHAR kept{};
    kept.buf = lr.cut[0].buf;
    const int32_t rc = read_span(
        p, &kept, band, W, y0, y1, [&](int) { return x0; }, [&](int) { return end; }, pass, true);
    if (rc != 0 || kept.cand_num <= 0) return rc;
    lr.cut[0] = kept;
    lr.verdict[0] = PVS_V_ACCEPT;
    *chosen = 0;
    return 0;
}

// Aspect of two lengths on a 0..128 scale, 64 when equal.
static int32_t aspect(int32_t p, int32_t q)
{
    if (p <= 0 || q <= 0) return 0;
    return p < q ? 64 * p / q : 128 - 64 * q / p;
}

int32_t pvs_selcutid_jp(int32_t* chosen, const PVS_CHAR* cuts, const int32_t* verdicts, int vertical)
{
    if (!chosen || !cuts || !verdicts) return kSelMissing;
    *chosen = PVS_CUT_NONE;
    const PVS_CHAR& d = cuts[1];
    if (d.cand_num > 0) {
        int a = -1;
        if (cuts[0].cand_num > 0) {
            a = (cuts[3].cand_num > 0 && pvs_first_score(&cuts[3]) < pvs_first_score(&cuts[0])) ? 3 : 0;
        } else if (cuts[3].cand_num > 0) {
            a = 3;
        } else {
            *chosen = 1;
            return 0;
        }
        const PVS_CHAR& c = cuts[a];
        if (c.width < 1 || c.height < 1 || d.width < 1 || d.height < 1 || c.height > 2048 || d.height > 2048)
            return kSelRange;
        const int32_t a_across = vertical ? c.width : c.height, a_along = vertical ? c.height : c.width;
        const int32_t d_across = vertical ? d.width : d.height, d_along = vertical ? d.height : d.width;
        const int32_t g = aspect(a_along, a_across), h = aspect(d_along, d_across);
        int pick = -1;
        if (abs_i(g - h) > 15) {
            pick = abs_i(h - 64) < abs_i(g - 64) ? 1 : a;
        } else {
            const int32_t l = aspect(a_across, d_across);
            if (abs_i(l - 64) > 15) pick = a_across < d_across ? 1 : a;
        }
        if (pick >= 0 && pvs_first_score(&cuts[pick]) <= 184) {
            *chosen = pick;
            return 0;
        }
    }
    // Of an accepted division and forced cut the one read better: a forced box leaves the overhang of
    // a kerned letter (T over a) to the next character, which the division hides.
    const bool division_better = verdicts[1] == PVS_V_ACCEPT && pvs_first_score(&d) < pvs_first_score(&cuts[3]);
    if (verdicts[0] == PVS_V_ACCEPT)
        *chosen = 0;
    else if (verdicts[3] == PVS_V_ACCEPT && !division_better)
        *chosen = 3;
    else if (verdicts[1] == PVS_V_ACCEPT)
        *chosen = 1;
    // Nothing accepted: a narrower cut would leave a rest as doubtful as itself; the whole box stays.
    else if (verdicts[0] == PVS_V_KEEP && cuts[0].cand_num > 0)
        *chosen = 0;
    return 0;
}

int32_t pvs_movestart(int32_t* position, int W, int H, uint8_t* band, int italic, int32_t* end)
{
    if (!position || !band || !end) return kMoveMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64 || *position < 0 || *position > W + (H - 1) / 4 || italic < 0 ||
        italic > 1)
        return kMoveRange;
    *end = 0;
    int32_t s = 0, e = 0, rc = 0;
    if (!italic) {
        if (*position >= W) {
            *end = 1;
            return 0;
        }
        rc = pvs_srch_left(&s, band, W, *position, 0, H - 1, W - *position);
        if (rc == 0 && s != PVS_NONE) rc = pvs_srch_right(&e, band, W, s, 0, H - 1, W - s);
        if (rc != 0) return rc;
        if (s == PVS_NONE || e == PVS_NONE) {
            *end = 1;
            return 0;
        }
        *position = e + 1;
        return 0;
    }
    const int limit = W + (H - 1) / 4;
    rc = pvs_srch_left_italic(&s, band, W, H, *position, limit - *position);
    if (rc == 0 && s != PVS_NONE) rc = pvs_srch_right_italic(&e, band, W, H, s, limit - s);
    if (rc != 0) return rc;
    if (s == PVS_NONE || e == PVS_NONE || e >= W) {
        *end = 1;
        return 0;
    }
    int32_t next = 0;
    rc = pvs_paint_italic(&next, band, W, H, e);
    if (rc != 0) return rc;
    *position = next;
    return 0;
}
