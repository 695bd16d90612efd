#include "pvs_rcog.h"

#include <cstring>

#include "pvs_first_table.h"

namespace {

// Longest side of a character box the classifier reads.
constexpr int kBoxMaxLength = 2048;

int32_t clamp_i(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
int32_t min_i(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
int32_t abs_i(int32_t v)
{
    return v < 0 ? -v : v;
}

// Quotient taken as a signed 16-bit value, clamped to a byte.
uint8_t shape_byte(int32_t q)
{
    return static_cast<uint8_t>(clamp_i(static_cast<int16_t>(q), 0, 255));
}

// Q and Q2 from the height and width shape parameters.
int32_t shape_q(const uint8_t shape[4])
{
    return clamp_i(min_i(shape[1], shape[3]) / 4, 4, 15);
}
int32_t shape_q2(const uint8_t shape[4])
{
    return clamp_i(min_i(shape[1], shape[3]) / 2 - 4, 4, 15);
}

int32_t score_of(int32_t sd, int32_t rank, int32_t q2)
{
    return clamp_i((sd + rank * q2) >> 4, 0, PVS_SCORE_MAX);
}

// Weighted distance of the four shape bytes from a template's (weight, value) pairs.
inline int32_t shape_dist(const uint8_t shape[4], const uint8_t* model)
{
    int32_t s = 0;
    for (int p = 0; p < 4; ++p)
        s += static_cast<int32_t>(model[2 * p]) * abs_i(shape[p] - model[2 * p + 1]);
    return s;
}

// |shape[p] - v| for every byte value v, so the first stage's shape distance is four lookups;
// with a free offset its gaps are all 0.
struct ShapeGaps {
    uint8_t gap[4][256];
    ShapeGaps(const uint8_t shape[4], bool free_offset)
    {
        for (int p = 0; p < 4; ++p)
            for (int v = 0; v < 256; ++v)
                gap[p][v] = free_offset && p == 2 ? 0 : static_cast<uint8_t>(abs_i(shape[p] - v));
    }
    int32_t dist(const uint8_t* model) const
    {
        return model[0] * gap[0][model[1]] + model[2] * gap[1][model[3]] + model[4] * gap[2][model[5]] +
               model[6] * gap[3][model[7]];
    }
};

// Max-heap of first-stage entry indexes by distance, then index; restores the order below i.
bool heap_above(const PVS_FIRST_ENTRY* first, int32_t a, int32_t b)
{
    return first[a].dist > first[b].dist || (first[a].dist == first[b].dist && a > b);
}
void heap_down(const PVS_FIRST_ENTRY* first, int16_t* heap, int32_t n, int32_t i)
{
    while (2 * i + 1 < n) {
        int32_t c = 2 * i + 1;
        if (c + 1 < n && heap_above(first, heap[c + 1], heap[c])) ++c;
        if (!heap_above(first, heap[c], heap[i])) return;
        const int16_t t = heap[c];
        heap[c] = heap[i];
        heap[i] = t;
        i = c;
    }
}

void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

const uint8_t* template_at(const PVS_DIC_INFO* dic, const PVS_TEMPLATE_LAYOUT* layout, int group, int index)
{
    return pvs_dic_image(dic) + dic->start[4 + group] + static_cast<uint32_t>(index) * layout->off[PVS_TL_SIZE];
}

void empty_out(PVS_CHAR* slot)
{
    slot->cand_num = 0;
    for (int k = 0; k < PVS_CAND_MAX; ++k) {
        slot->code[k][0] = slot->code[k][1] = 0;
        slot->score[k][0] = slot->score[k][1] = 0xFF;
        slot->attr[k] = 0;
    }
}

// Output by selection: lowest score first (later member on ties); the first
// sets the limit 1.5 x its score, a later one above 100 and the limit stops.
template <typename ScoreAt, typename Emit>
int32_t select_output(int32_t members, int32_t wanted, ScoreAt score_at, Emit emit)
{
    uint8_t used[PVS_FIRST_MAX];
    std::memset(used, 0, static_cast<size_t>(members));
    const int32_t n = min_i(members, wanted);
    int32_t out = 0, limit = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t best = -1, best_score = 0;
        for (int32_t i = 0; i < members; ++i) {
            if (used[i]) continue;
            const int32_t s = score_at(i);
            if (best < 0 || s <= best_score) {
                best = i;
                best_score = s;
            }
        }
        if (best < 0) break;
        if (k == 0) {
            limit = best_score + best_score / 2;
        } else if (best_score > 100 && best_score > limit) {
            break;
        }
        used[best] = 1;
        emit(out, best, best_score);
        ++out;
    }
    return out;
}

}  // namespace

void pvs_rcog_pass_start(PVS_RCOG_CTX* ctx, int first)
{
    (*ctx->last).x = (*ctx->last).y = (*ctx->last).w = (*ctx->last).h = -1;
    if (first && (ctx->option & PVS_OPT_STORE)) {
        (*ctx->store).count = 0;
        (*ctx->store).cursor = 0;
    }
}

int32_t pvs_rcog_get_charform(const PVS_RCOG_CTX* ctx, const PVS_RCOG_BOX* box, int pass, uint8_t* aspect,
                              uint8_t* height, uint8_t* offset, uint8_t* width)
{
    if (!ctx || !box || !aspect || !height || !offset || !width) return PVS_ERR_CHARFORM_MISSING;
    const int32_t H = ctx->line->line_h, T = ctx->line->top_t;
    if (H <= 0 || pass < 0 || pass > 1 || box->x < 0 || box->x > 2048 || box->y < 0 || box->y > 64 || box->w < 1 ||
        box->w > 2048 || box->h < 1 || box->h > 64) {
        return PVS_ERR_CHARFORM_RANGE;
    }
    int32_t across = box->h, along = box->w, top = box->y;
    if (ctx->vertical) {
        across = box->w;
        along = box->h;
        top = 0;
    }
    const PVS_BASELINE_TABLE& bl = ctx->line->baseline;
    if (pass == 0 && bl.count > 0) {
        const int32_t n = min_i(bl.count, PVS_LINE_CHARS);
        int32_t i = 0;
        if (box->x > bl.x[0]) {
            i = n - 1;
            for (int32_t k = 0; k < n; ++k) {
                if (bl.x[k] >= box->x) {
                    i = k;
                    if (k > 0 && box->x - bl.x[k - 1] < bl.x[k] - box->x) i = k - 1;
                    break;
                }
            }
        }
        top -= bl.offset[i];
    }
    *aspect = across > along ? shape_byte(64 * along / across) : shape_byte(128 - 64 * across / along);
    *height = shape_byte(64 * across / H);
    *offset = top - T < 0 ? 0 : shape_byte(64 * (top - T) / H);
    *width = shape_byte(64 * along / H);
    return 0;
}

int32_t pvs_rcog_sizenorm(uint8_t* frame, const uint8_t* image, int width, int height, int N, int M,
                          const PVS_KERNELS* kernels)
{
    if (!frame || !image) return PVS_ERR_SIZENORM_MISSING;
    if (width < 2 || width > 2048 || height < 2 || height > 64 || N < 32 || N > 64 || M < 32 || M > 64 || N + 4 != M) {
        return PVS_ERR_SIZENORM_RANGE;
    }
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    std::memset(frame, 1, static_cast<size_t>(M * M));
    const int32_t sx = 128 * (width - 1) / (N - 1), sy = 128 * (height - 1) / (N - 1);
    // source column, the one after it (itself at a whole step) and the fraction of each target column
    int16_t xi[64], xj[64], xf[64];
    for (int j = 0; j < N; ++j) {
        xi[j] = static_cast<int16_t>(j < N - 1 ? (j * sx) >> 7 : width - 1);
        xf[j] = static_cast<int16_t>(j < N - 1 ? (j * sx) & 127 : 0);
        xj[j] = static_cast<int16_t>(xf[j] ? xi[j] + 1 : xi[j]);
    }
    // The interpolation is separable: each source row a target row reads is interpolated along
    // the row once, kept while the next target rows still read it, and pairs of them blended.
    int16_t along[2][64];
    int tag[2] = {-1, -1};
    auto source_row = [&](int y, int keep) -> const int16_t* {
        if (tag[0] == y) return along[0];
        if (tag[1] == y) return along[1];
        const int s = tag[0] == keep ? 1 : 0;
        tag[s] = y;
        const uint8_t* r = image + y * width;
        int16_t* out = along[s];
        for (int j = 0; j < N; ++j)
            out[j] = static_cast<int16_t>((128 - xf[j]) * r[xi[j]] + xf[j] * r[xj[j]]);
        return out;
    };
    for (int i = 0; i < N; ++i) {
        int32_t yi = height - 1, yf = 0;
        if (i < N - 1) {
            yi = (i * sy) >> 7;
            yf = (i * sy) & 127;
        }
        const int16_t* a = source_row(yi, yi + 1);
        const int16_t* b = yf ? source_row(yi + 1, yi) : a;
        kern.blend_rows(a, b, yf, N, frame + (i + 2) * M + 2);
    }
    return 0;
}

int32_t pvs_rcog_bnorm(const uint8_t* frame, uint8_t* boxed, int M, const PVS_KERNELS* kernels)
{
    if (!frame || !boxed) return PVS_ERR_BNORM_MISSING;
    if (M < 1 || M > 64) return PVS_ERR_BNORM_RANGE;
    std::memset(boxed, 9, static_cast<size_t>(M * M));
    if (M >= 3) (kernels ? *kernels : pvs_kernels_scalar).box_sums(frame, boxed, M);
    return 0;
}

int32_t pvs_rcog_turn(uint8_t* frame, uint8_t* scratch, int M)
{
    if (!frame || !scratch) return PVS_ERR_RCOG_MISSING;
    if (M < 1 || M > 64) return PVS_ERR_RCOG_RANGE;
    std::memcpy(scratch, frame, static_cast<size_t>(M * M));
    for (int r = 0; r < M; ++r) {
        for (int c = 0; c < M; ++c)
            frame[r * M + c] = scratch[(M - 1 - c) * M + r];
    }
    return 0;
}

int32_t pvs_rcog_feature(const uint8_t* boxed, int16_t* acc, const PVS_DIC_HEADER* h, uint8_t* feature,
                         const PVS_KERNELS* kernels)
{
    if (!boxed || !acc || !h || !feature) return PVS_ERR_FEATURE_MISSING;
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    if (h->dim == 0 || h->dim > PVS_FEATURE_MAX) return PVS_ERR_FEATURE_RANGE;
    const int M = h->frame;
    if (M < 3 || M > 64) return PVS_ERR_FEATURE_RANGE;
    int used = 0, total = 0, acc_total = 0;
    for (int d = 0; d < 4; ++d) {
        if (h->dir[d] != 1) continue;
        const int m = h->mesh[d], c = h->cell[d];
        if (c == 0) return PVS_ERR_FEATURE_RANGE;
        if (m < 1 || c > PVS_CELL_MAX || (M - 3) / c > 2 * m) return PVS_ERR_FEATURE_RANGE;
        ++used;
        total += m * m;
        acc_total += (2 * m + 3) * (2 * m + 3);
    }
    if (used == 0 || total > PVS_FEATURE_MAX || acc_total > PVS_ACC_MAX) return PVS_ERR_FEATURE_RANGE;

    // The 5 x 5 weights (0, 9, 17, 9, 0 / 9, 57, 105, 57, 9 / 17, 105, 194, 105, 17, then the first two
    // rows again) are symmetric both ways: mirrored rows and columns are added before weighting.
    static constexpr int32_t gauss_mask_cal[3] = {982, 710, 513};
    std::memset(feature, 0, h->dim);
    // The used directions' grids lie side by side in acc (together at most PVS_ACC_MAX), so one
    // pass over the frame takes the gradient rows of all of them.
    struct Direction {
        int m, c, G;
        int16_t* grid;
        int16_t cell_of[64];  // accumulator cell of each row and column, by its distance from the far edge
    };
    Direction dirs[4];
    // Column sums over the rows of one cell row, folded into its cells when the cell row ends
    // (16-bit sums wrap alike in either order).
    int16_t cols[4][PVS_KERNEL_ROW_MAX];
    int16_t* const col_of[4] = {cols[0], cols[1], cols[2], cols[3]};
    unsigned mask = 0;
    int16_t* next = acc;
    for (int d = 0; d < 4; ++d) {
        if (h->dir[d] != 1) continue;
        Direction& dd = dirs[d];
        dd.m = h->mesh[d];
        dd.c = h->cell[d];
        dd.G = 2 * dd.m + 3;
        dd.grid = next;
        next += dd.G * dd.G;
        std::memset(dd.grid, 0, sizeof(int16_t) * static_cast<size_t>(dd.G * dd.G));
        for (int x = 1; x < M - 1; ++x)
            dd.cell_of[x] = static_cast<int16_t>(dd.G - 3 - (M - 2 - x) / dd.c);
        std::memset(cols[d], 0, sizeof cols[d]);
        mask |= 1u << d;
    }
    for (int r = 1; r < M - 1; ++r) {
        kern.gradient_rows(boxed + (r - 1) * M, boxed + r * M, boxed + (r + 1) * M, M, mask, col_of);
        for (int d = 0; d < 4; ++d) {
            if (!(mask & (1u << d))) continue;
            const Direction& dd = dirs[d];
            if (r != M - 2 && dd.cell_of[r + 1] == dd.cell_of[r]) continue;
            int16_t* row = dd.grid + dd.cell_of[r] * dd.G;
            int16_t* col = cols[d];
            for (int x = 1; x < M - 1; ++x) {
                row[dd.cell_of[x]] = static_cast<int16_t>(row[dd.cell_of[x]] + col[x]);
                col[x] = 0;
            }
        }
    }
    int out = 0;
    for (int d = 0; d < 4; ++d) {
        if (!(mask & (1u << d))) continue;
        const int m = dirs[d].m, c = dirs[d].c, G = dirs[d].G;
        int16_t* grid = dirs[d].grid;
        // 16 * acc / (c * c) by a reciprocal: exact for |16 * acc| < 2^20 and c * c < 2^10
        const int32_t cc = c * c;
        const int64_t inv = (int64_t{1} << 32) / cc + 1;
        for (int k = 0; k < G * G; ++k) {
            const int32_t x = 16 * grid[k];
            const int32_t q = static_cast<int32_t>((static_cast<int64_t>(x < 0 ? -x : x) * inv) >> 32);
            grid[k] = static_cast<int16_t>(x < 0 ? -q : q);
        }
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < m; ++j) {
                const int16_t* p = grid + 2 * i * G + 2 * j;
                int32_t outer[5], inner[5];
                for (int b = 0; b < 5; ++b) {
                    outer[b] = p[b] + p[4 * G + b];
                    inner[b] = p[G + b] + p[3 * G + b];
                }
                const int16_t* centre = p + 2 * G;
                const int32_t s = 9 * (outer[1] + outer[3]) + 17 * outer[2] + 9 * (inner[0] + inner[4]) +
                                  57 * (inner[1] + inner[3]) + 105 * inner[2] + 17 * (centre[0] + centre[4]) +
                                  105 * (centre[1] + centre[3]) + 194 * centre[2];
                const int edges = (i == 0 || i == m - 1) + (j == 0 || j == m - 1);
                // constant divisors: no division instruction
                const int32_t f = edges == 0 ? s / gauss_mask_cal[0]
                                             : (edges == 1 ? s / gauss_mask_cal[1] : s / gauss_mask_cal[2]);
                if (out < PVS_FEATURE_MAX) feature[out] = static_cast<uint8_t>(f > 255 ? 255 : f);
                ++out;
            }
        }
    }
    return 0;
}

int32_t pvs_rcog_charformdist(const uint8_t shape[4], const uint8_t* model, int32_t* dist)
{
    if (!shape || !model || !dist) return PVS_ERR_BAYES_MISSING;
    *dist = shape_dist(shape, model);
    return 0;
}

int32_t pvs_rcog_rank(const uint8_t* table, int32_t w)
{
    int32_t q = 256, rank = 256;
    for (int32_t step = 128; step >= 1; step >>= 1) {
        const int32_t t = static_cast<int32_t>(pvs_be32(table + 4 * q));
        if (t >= w) {
            q -= step;
            rank -= step;
        } else {
            q += step;
            rank += step;
        }
    }
    if (static_cast<int32_t>(pvs_be32(table + 4 * q)) > w) rank -= 1;
    return rank;
}

int32_t pvs_rcog_bayes(const uint8_t* feature, PVS_FIRST_ENTRY* first, int wanted, const uint8_t shape[4],
                       const PVS_DIC_INFO* dic, PVS_CANDIDATE* cand, PVS_CHAR* slot, uint32_t option, PVS_RCOG_CTX* ctx,
                       int pass, const PVS_TEMPLATE_LAYOUT* layout)
{
    if (!feature || !first || !shape || !dic || !cand || !slot || !ctx || !layout || !pvs_dic_image(dic)) {
        return PVS_ERR_BAYES_MISSING;
    }
    const PVS_DIC_HEADER* h = &dic->header;
    const int32_t D = h->dim, A = h->axes, L = h->first_len;
    if (wanted < 1 || wanted > PVS_CAND_MAX || dic->class_mask == 0) return PVS_ERR_BAYES_RANGE;
    if (D != 58 && D != 64 && D != 75 && D != 90) return PVS_ERR_BAYES_RANGE;
    if (A == 0 || L == 0 || L > 45 || h->first_cap == 0) return PVS_ERR_BAYES_RANGE;

    int32_t cap = h->first_cap > PVS_FIRST_MAX ? PVS_FIRST_MAX : h->first_cap;
    if (cap > 200 && (option & PVS_OPT_SINGLE_PASS)) cap = 200;
    const int32_t T1 = 30 * L, w1 = T1 / 185, Q = shape_q(shape), Q2 = shape_q2(shape);
    const uint32_t o_shape = layout->off[PVS_TL_SHAPE], o_mean = layout->off[PVS_TL_MEAN];
    const uint32_t o_order = layout->off[PVS_TL_ORDER];

    // First stage. Once the list holds an entry, a template whose shape distance and partial
    // ordered distance already put R at or past the entry limit (T1, or worst + 1 when the list
    // is full) is left at once: d1 only grows, so it could not have entered.
    const uint32_t stride = layout->off[PVS_TL_SIZE];
    const PVS_KERNELS& kern = ctx->kernels ? *ctx->kernels : pvs_kernels_scalar;
    const ShapeGaps gaps(shape, ctx->free_offset);
    constexpr int kAhead = 4;
    first[0].dist = -1;
    int32_t n = 0, worst = -1, worst_at = -1;
    int16_t heap[PVS_FIRST_MAX];
    int32_t heap_n = 0;
    // One template: its language bits, shape model, a lower bound of its d1 known already (0 when
    // none), and its ordered sums (sums_of(need, sums) as PVS_FIRST_SUMS gives them).
    auto visit = [&](int g, int t, uint16_t lang, const uint8_t* model, int32_t known, auto sums_of)
        __attribute__((always_inline))
    {
        if (!(lang & dic->lang_mask)) return;
        int32_t sd, need = INT32_MAX;  // d1 * Q at or past need: R at or past the limit
        if (n > 0) {
            // a full list takes R <= worst only (none without a worst entry)
            int32_t limit = T1;
            if (n >= cap) limit = worst_at < 0 ? 0 : min_i(worst + 1, T1);
            // R >= limit  <=>  sd * w1 + d1 * Q >= 16 * limit, where sd * w1 is not negative
            if (known * Q >= 16 * limit) return;
            sd = gaps.dist(model);
            need = 16 * limit - sd * w1;
            if (need <= 0) return;
        } else {
            sd = gaps.dist(model);
        }
        // the sum only grows, so a template whose whole sum reaches need is left whether or
        // not a checkpoint would have rejected it first
        int32_t sums[3];
        if (sums_of(need, sums)) return;
        int32_t d1 = sums[2];
        bool rejected = false;
        if (L == 30 && (sums[0] > 350 || sums[1] > 600)) {
            rejected = true;
            d1 = sums[0] > 350 ? sums[0] : sums[1];
        }
        if (rejected) {
            if (n == 0) {
                if (first[0].dist == -1 || d1 < first[0].dist) first[0] = {g, t, T1 - 1, 0, 0};
                n = 1;
            }
            return;
        }
        const int32_t R = (sd * w1 + d1 * Q) >> 4;
        if (R < T1) {
            if (n < cap) {
                first[n] = {g, t, R, 0, sd};
                if (R >= worst) {
                    worst = R;
                    worst_at = n;
                }
                ++n;
            } else if (R <= worst && worst_at >= 0) {
                // The new worst entry is the last of the largest distances: the top of a heap
                // ordered by distance, then index, built at the first replacement.
                first[worst_at] = {g, t, R, 0, sd};
                if (heap_n == 0) {
                    heap_n = n;
                    for (int32_t i = 0; i < n; ++i)
                        heap[i] = static_cast<int16_t>(i);
                    for (int32_t i = n / 2 - 1; i >= 0; --i)
                        heap_down(first, heap, heap_n, i);
                } else {
                    heap_down(first, heap, heap_n, 0);
                }
                worst_at = heap[0];
                worst = first[worst_at].dist;
            }
        } else if (n == 0) {
            if (first[0].dist == -1 || R < first[0].dist) first[0] = {g, t, R, 0, sd};
        }
    };
    // The caller's packed table of this image, at the vector levels: it streams the records.
    const uint8_t* table = kern.level != PVS_KERNEL_SCALAR ? pvs_first_table_match(ctx->first_table, dic) : nullptr;
    if (table) {
        PVS_FIRST_TABLE_HEAD head;
        std::memcpy(&head, table, sizeof head);
        const uint32_t rstride = head.stride, P = pvs_first_padded_len(static_cast<uint32_t>(L));
        const PVS_FIRST_PACKED packed = kern.first_packed_for(D);
        alignas(32) uint8_t x[PVS_KERNEL_DIM_MAX] = {};
        std::memcpy(x, feature, static_cast<size_t>(D));
        // the whole sums of a run of records first; the 30-feature checkpoints of the survivors
        // only are summed again (the whole sum reaches need exactly when the packed kernel says so)
        constexpr int kRun = 64;
        uint16_t d1[kRun];
        for (int g = 0; g < PVS_DIC_GROUPS; ++g) {
            if (!(dic->class_mask & (1u << g))) continue;
            const uint8_t* rec = table + PVS_FIRST_TABLE_HEAD_BYTES + head.group_at[g] * rstride;
            for (int t = h->count[g] - 1; t >= 0;) {
                const int run = t + 1 < kRun ? t + 1 : kRun;
                kern.first_packed_run(x, rec + PVS_FIRST_REC_MEAN, rstride, run, L, D, d1);
                for (int i = 0; i < run; ++i, --t, rec += rstride) {
                    uint16_t lang;
                    std::memcpy(&lang, rec + PVS_FIRST_REC_LANG, 2);
                    const uint8_t* mean = rec + PVS_FIRST_REC_MEAN;
                    visit(g, t, lang, rec + PVS_FIRST_REC_SHAPE, d1[i], [&](int32_t need, int32_t* sums) {
                        if (d1[i] * Q >= need) return 1;
                        if (L == 30) return packed(x, mean, mean + P, L, Q, need, sums);
                        sums[0] = sums[1] = sums[2] = d1[i];  // the checkpoints count for L = 30 only
                        return 0;
                    });
                }
            }
        }
    } else {
        const PVS_FIRST_SUMS first_sums = kern.first_sums_for(D);
        for (int g = 0; g < PVS_DIC_GROUPS; ++g) {
            if (!(dic->class_mask & (1u << g))) continue;
            const uint8_t* group = template_at(dic, layout, g, 0);
            for (int t = h->count[g] - 1; t >= 0; --t) {
                const uint8_t* tp = group + static_cast<uint32_t>(t) * stride;
                if (t >= kAhead) {
                    // the templates a few steps ahead, read from memory while this one is scored
                    const uint8_t* next = tp - kAhead * stride;
                    __builtin_prefetch(next);
                    __builtin_prefetch(next + o_mean);
                    __builtin_prefetch(next + o_mean + D - 1);
                    __builtin_prefetch(next + o_order);
                    __builtin_prefetch(next + o_order + L - 1);
                }
                visit(g, t, pvs_be16(tp), tp + o_shape, 0, [&](int32_t need, int32_t* sums) {
                    return first_sums(feature, tp + o_mean, tp + o_order, L, D, Q, need, sums);
                });
            }
        }
    }
    if (n == 0) {
        if (first[0].dist == -1) {
            slot->cand_num = 0;
            return 0;
        }
        n = 1;
    }

    // Second stage.
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* mean = template_at(dic, layout, first[i].group, first[i].index) + o_mean;
        const int32_t w = kern.square_dist(feature, mean, D);
        first[i].dist = w;
        sum += w;
    }
    const int64_t mean_dist = sum / n;
    const uint8_t* rank_table = pvs_dic_image(dic) + dic->start[1];
    const bool keep = pass == 1 && (option & PVS_OPT_STORE) && (*ctx->store).count <= PVS_STORE_BOXES - 1;
    PVS_RCOG_ENTRY* entry = keep ? &(*ctx->store).entry[(*ctx->store).count] : nullptr;
    int32_t kept = 0;
    const uint32_t o_weight = layout->off[PVS_TL_WEIGHT], o_axes = layout->off[PVS_TL_AXES];
    auto projected = [&](int32_t i) { return !(n > 15 && first[i].dist > mean_dist); };
    auto fetch = [&](int32_t i) {
        // weights and axes of the next projected entry, read from memory while this one is worked
        const uint8_t* tp = template_at(dic, layout, first[i].group, first[i].index);
        const uint32_t end = o_axes + static_cast<uint32_t>(A * D);
        for (uint32_t at = o_weight; at < end; at += 64)
            __builtin_prefetch(tp + at);
        __builtin_prefetch(tp + end - 1);
    };
    int32_t next = 0;
    while (next < n && !projected(next))
        ++next;
    if (next < n) fetch(next);
    int32_t P[256];  // A is at most 255
    for (int32_t i = 0; i < n; ++i) {
        PVS_FIRST_ENTRY& e = first[i];
        if (!projected(i)) {
            e.score = PVS_SCORE_MAX;
            continue;
        }
        for (next = i + 1; next < n && !projected(next);)
            ++next;
        if (next < n) fetch(next);
        const uint8_t* tp = template_at(dic, layout, e.group, e.index);
        const uint8_t* mean = tp + o_mean;
        const uint8_t* weight = tp + o_weight;
        const uint8_t* axes = tp + o_axes;
        kern.project(feature, mean, reinterpret_cast<const int8_t*>(axes), A, D, P);
        int32_t w = e.dist;
        for (int a = 0; a < A; ++a) {
            const int64_t p = clamp_i(P[a] / 128, -2900, 2900);
            w -= static_cast<int32_t>((p * p * weight[a]) >> 7);
        }
        e.dist = w;
        const int32_t rank =
            pvs_rcog_rank(rank_table, w) + static_cast<int16_t>(pvs_be16(tp + layout->off[PVS_TL_BIAS]));
        e.score = score_of(e.shape, rank, Q2);
        if (entry && kept < PVS_STORE_RESULTS) {
            entry->result[kept] = {e.group, e.index, rank, e.score};
            ++kept;
        }
    }
    if (entry) entry->count = kept;

    const uint32_t o_code = layout->off[PVS_TL_CODE], o_attr = layout->off[PVS_TL_ATTR];
    slot->cand_num = select_output(
        n, wanted, [&](int32_t i) { return first[i].score; },
        [&](int32_t k, int32_t i, int32_t s) {
            const uint8_t* tp = template_at(dic, layout, first[i].group, first[i].index);
            cand[k] = {{tp[o_code], tp[o_code + 1]}, {0, 0}, {tp[o_attr], tp[o_attr + 1]}, {0, 0}};
            put16(cand[k].score, static_cast<uint32_t>(s));
        });
    return 0;
}

int32_t pvs_rcog_bayes_second(int wanted, const uint8_t shape[4], const PVS_DIC_INFO* dic, PVS_CANDIDATE* cand,
                              PVS_CHAR* slot, PVS_RCOG_CTX* ctx, int entry_no, const PVS_TEMPLATE_LAYOUT* layout)
{
    if (wanted < 1 || wanted > PVS_CAND_MAX) return PVS_ERR_BAYES_RANGE;
    if (!shape || !dic || !cand || !slot || !ctx || !layout || !pvs_dic_image(dic) || entry_no < 0 ||
        entry_no >= (*ctx->store).count || entry_no >= PVS_STORE_BOXES) {
        return PVS_ERR_BAYES_MISSING;
    }
    PVS_RCOG_ENTRY& e = (*ctx->store).entry[entry_no];
    const int32_t n = clamp_i(e.count, 0, PVS_STORE_RESULTS);
    const int32_t Q2 = shape_q2(shape);
    for (int32_t i = 0; i < n; ++i) {
        PVS_RCOG_RESULT& r = e.result[i];
        int32_t sd = 0;
        pvs_rcog_charformdist(shape, template_at(dic, layout, r.group, r.index) + layout->off[PVS_TL_SHAPE], &sd);
        r.score = score_of(sd, r.rank, Q2);
    }
    const uint32_t o_code = layout->off[PVS_TL_CODE], o_attr = layout->off[PVS_TL_ATTR];
    slot->cand_num = select_output(
        n, wanted, [&](int32_t i) { return e.result[i].score; },
        [&](int32_t k, int32_t i, int32_t s) {
            const uint8_t* tp = template_at(dic, layout, e.result[i].group, e.result[i].index);
            cand[k] = {{tp[o_code], tp[o_code + 1]}, {0, 0}, {tp[o_attr], tp[o_attr + 1]}, {0, 0}};
            put16(cand[k].score, static_cast<uint32_t>(s));
        });
    return 0;
}

int32_t pvs_rcog_extract(PVS_RCOG_WORK* work, const PVS_DIC_HEADER* h, const uint8_t* image, int width, int height,
                         int vertical, uint8_t* feature, const PVS_KERNELS* kernels)
{
    if (!work || !h || !image || !feature) return PVS_ERR_RCOG_MISSING;
    int32_t rc = pvs_rcog_sizenorm(work->frame, image, width, height, h->inner, h->frame, kernels);
    if (rc == 0 && vertical) rc = pvs_rcog_turn(work->frame, work->boxed, h->frame);
    if (rc == 0) rc = pvs_rcog_bnorm(work->frame, work->boxed, h->frame, kernels);
    if (rc == 0) rc = pvs_rcog_feature(work->boxed, work->acc, h, feature, kernels);
    return rc;
}

int32_t pvs_rcog_stroke(const uint8_t* image, int width, int height)
{
    if (!image || width < 1 || height < 1) return 0;
    int32_t ink = 0, edges = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            if (image[r * width + c] != 0) continue;
            ++ink;
            edges += (c == 0 || image[r * width + c - 1] != 0) + (c == width - 1 || image[r * width + c + 1] != 0) +
                     (r == 0 || image[(r - 1) * width + c] != 0) + (r == height - 1 || image[(r + 1) * width + c] != 0);
        }
    return edges == 0 ? 0 : 32 * ink / edges;
}

int32_t pvs_rcog_thin(uint8_t* out, const uint8_t* image, int width, int height, int steps, int32_t ink_box[4])
{
    if (!out || !image || !ink_box) return PVS_ERR_RCOG_MISSING;
    if (width < 1 || height < 1 || width * height > PVS_HEAVY_AREA || steps < 1 || steps > 8) return PVS_ERR_RCOG_RANGE;
    uint8_t from[PVS_HEAVY_AREA];
    std::memcpy(out, image, static_cast<size_t>(width * height));
    for (int k = 0; k < steps; ++k) {
        std::memcpy(from, out, static_cast<size_t>(width * height));
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                if (from[r * width + c] != 0) continue;
                const bool inner = c > 0 && c < width - 1 && r > 0 && r < height - 1 && from[r * width + c - 1] == 0 &&
                                   from[r * width + c + 1] == 0 && from[(r - 1) * width + c] == 0 &&
                                   from[(r + 1) * width + c] == 0;
                if (!inner) out[r * width + c] = 1;
            }
    }
    int left = width, right = -1, top = height, bottom = -1;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (out[r * width + c] == 0) {
                left = c < left ? c : left;
                right = c > right ? c : right;
                top = r < top ? r : top;
                bottom = r;
            }
    ink_box[0] = right < 0 ? 0 : left;
    ink_box[1] = right < 0 ? 0 : top;
    ink_box[2] = right < 0 ? 0 : right - left + 1;
    ink_box[3] = right < 0 ? 0 : bottom - top + 1;
    return 0;
}

bool pvs_rcog_common_kanji(uint16_t code)
{
    return code >= 0x889F && code <= 0x9872;
}

bool pvs_rcog_rare_kanji(uint16_t code)
{
    return (code >= 0x989F && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEAA4);
}

bool pvs_rcog_any_kanji(uint16_t code)
{
    return pvs_rcog_common_kanji(code) || pvs_rcog_rare_kanji(code);
}

namespace {

// Reads the character again with steps rings of its edge taken away, cut to its ink; the thinned
// reading stands when keep(first code, first score) holds, else the first reading is put back.
template <typename Keep>
int32_t read_thinned(PVS_RCOG_CTX* ctx, PVS_CHAR* slot, const uint8_t* image, int width, int height, int steps,
                     const uint8_t shape[4], int pass, Keep keep)
{
    uint8_t thin[PVS_HEAVY_AREA], crop[PVS_HEAVY_AREA];
    int32_t ink[4] = {0, 0, 0, 0};  // x, y, width, height
    int32_t rc = pvs_rcog_thin(thin, image, width, height, steps, ink);
    if (rc != 0 || ink[2] < 2 || ink[3] < 2) return rc;
    for (int r = 0; r < ink[3]; ++r)
        std::memcpy(crop + r * ink[2], thin + (ink[1] + r) * width + ink[0], static_cast<size_t>(ink[2]));
    PVS_RCOG_WORK* work = ctx->work;
    PVS_CANDIDATE kept[PVS_CAND_MAX];
    const int32_t kept_num = clamp_i(slot->cand_num, 0, PVS_CAND_MAX);
    std::memcpy(kept, work->cand, sizeof kept);
    uint8_t feature[PVS_FEATURE_MAX];
    rc = pvs_rcog_extract(work, &ctx->dic->header, crop, ink[2], ink[3], ctx->vertical, feature, ctx->kernels);
    if (rc == 0)
        rc = pvs_rcog_bayes(feature, work->first, PVS_CAND_MAX, shape, ctx->dic, work->cand, slot, ctx->option, ctx,
                            pass, &ctx->line->layout);
    if (rc != 0) return rc;
    if (slot->cand_num <= 0 || !keep(pvs_be16(work->cand[0].code), pvs_be16(work->cand[0].score))) {
        std::memcpy(work->cand, kept, sizeof kept);
        slot->cand_num = kept_num;
    }
    return 0;
}

bool thinnable(const PVS_CHAR* slot, int width, int height)
{
    return slot->cand_num > 0 && width >= 2 && height >= 2 && width * height <= PVS_HEAVY_AREA;
}

// A character drawn heavier than any weight the dictionaries learnt (mean stroke above
// PVS_HEAVY_STROKE % of the line's character height) is read again with its strokes thinned
// toward PVS_TRAINED_STROKE %; the reading with the better first score stays. A kanji of a black
// weight fills its counters from a lighter stroke on (above PVS_TRAINED_STROKE %, read as a near
// kanji: 部 as 都, 社 as 牡): it is read thinned as well, and the thinned reading stands only as a
// kanji scoring better (a kana read thinned may score better as a kanji: カ as 力).
int32_t read_heavy(PVS_RCOG_CTX* ctx, PVS_CHAR* slot, const uint8_t* image, int width, int height,
                   const uint8_t shape[4], int pass)
{
    const int32_t M = ctx->line->max_height;
    if (!thinnable(slot, width, height) || M < 16) return 0;
    const int32_t stroke = pvs_rcog_stroke(image, width, height);  // sixteenths of a pixel
    const bool heavy = 100 * stroke > 16 * PVS_HEAVY_STROKE * M;
    const bool kanji = !heavy && 100 * stroke > 16 * PVS_TRAINED_STROKE * M &&
                       pvs_rcog_any_kanji(pvs_be16(ctx->work->cand[0].code));
    if (!heavy && !kanji) return 0;
    const int32_t excess = stroke - 16 * PVS_TRAINED_STROKE * M / 100;
    int steps = (excess + 16) / 32;
    steps = steps < 1 ? 1 : steps > 3 ? 3 : steps;
    const int32_t first = pvs_be16(ctx->work->cand[0].score);
    return read_thinned(ctx, slot, image, width, height, steps, shape, pass, [first, kanji](uint16_t code, int32_t score) {
        return score < first && (!kanji || pvs_rcog_any_kanji(code));
    });
}

// A character read as a rarely printed kanji (JIS level 2) is read again one ring thinner: the
// stroke weight of a heavy or blurred common kanji fills its counters like the many strokes of a
// rare one. The thinned reading stands when it is a common kanji (level 1) scoring at most
// PVS_RARE_MARGIN worse; a rare kanji that reads as itself, or as no common one, stays.
int32_t read_rare(PVS_RCOG_CTX* ctx, PVS_CHAR* slot, const uint8_t* image, int width, int height,
                  const uint8_t shape[4], int pass)
{
    if (!thinnable(slot, width, height) || !pvs_rcog_rare_kanji(pvs_be16(ctx->work->cand[0].code))) return 0;
    const int32_t first = pvs_be16(ctx->work->cand[0].score);
    return read_thinned(ctx, slot, image, width, height, 1, shape, pass, [first](uint16_t code, int32_t score) {
        return pvs_rcog_common_kanji(code) && score <= first + PVS_RARE_MARGIN;
    });
}

}  // namespace

int32_t pvs_recognition(PVS_RCOG_CTX* ctx, PVS_CHAR* slot, const uint8_t* image, const PVS_RCOG_BOX* box, int pass)
{
    if (!ctx || !ctx->line || !ctx->last || !ctx->store || !ctx->dic || !ctx->work || !slot || !image || !box) {
        return PVS_ERR_RCOG_MISSING;
    }
    if (ctx->line->max_height <= 0 || box->w <= 0 || box->h <= 0) return PVS_ERR_RCOG_RANGE;
    const PVS_RCOG_BOX& last = (*ctx->last);
    if (box->x == last.x && box->y == last.y && box->w == last.w && box->h == last.h) {
        empty_out(slot);
        return 0;
    }
    PVS_RCOG_WORK* work = ctx->work;
    PVS_RCOG_STORE& store = (*ctx->store);
    uint8_t shape[4] = {0, 0, 0, 0};
    int32_t rc = 0;
    bool found = false;
    if (pass == 0 && (ctx->option & PVS_OPT_STORE)) {
        const int32_t n = min_i(store.count, PVS_STORE_BOXES);
        for (int32_t i = store.cursor < 0 ? 0 : store.cursor; i < n; ++i) {
            const PVS_RCOG_BOX& b = store.entry[i].box;
            if (b.x == box->x && b.w == box->w && b.y == box->y && b.h == box->h) {
                store.cursor = i;
                rc = pvs_rcog_get_charform(ctx, box, 0, &shape[0], &shape[1], &shape[2], &shape[3]);
                if (rc == 0)
                    rc = pvs_rcog_bayes_second(PVS_CAND_MAX, shape, ctx->dic, work->cand, slot, ctx, i,
                                               &ctx->line->layout);
                if (rc != 0) return rc;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // A box one pixel thin across the line and at least a third of the line's height long is
        // a flat mark (the hyphen or underscore of a light face, the long bar of a vertical column):
        // it is read with that row doubled, so that it keeps its place in the line. Across, a
        // quarter will do: the hairline hyphen of a high-contrast face is a short bar. Other boxes
        // one pixel thin are read as nothing.
        const int32_t least = ctx->line->max_height / (ctx->vertical ? 3 : 4);
        const bool flat = ctx->vertical ? box->w == 1 && box->h >= 2 && box->h >= least
                                        : box->h == 1 && box->w >= 2 && box->w >= least;
        if (!flat && (box->w == 1 || box->h == 1)) {
            slot->cand_num = 0;
        } else {
            uint8_t thick[2 * kBoxMaxLength];
            const uint8_t* read = image;
            int rw = box->w, rh = box->h;
            if (flat && rh == 1 && rw <= kBoxMaxLength) {
                std::memcpy(thick, image, static_cast<size_t>(rw));
                std::memcpy(thick + rw, image, static_cast<size_t>(rw));
                read = thick;
                rh = 2;
            } else if (flat && rw == 1 && rh <= kBoxMaxLength) {
                for (int r = 0; r < rh; ++r)
                    thick[2 * r] = thick[2 * r + 1] = image[r];
                read = thick;
                rw = 2;
            }
            rc = pvs_rcog_get_charform(ctx, box, pass, &shape[0], &shape[1], &shape[2], &shape[3]);
            const PVS_DIC_HEADER* h = &ctx->dic->header;
            uint8_t feature[PVS_FEATURE_MAX];
            if (rc == 0) rc = pvs_rcog_extract(work, h, read, rw, rh, ctx->vertical, feature, ctx->kernels);
            if (rc == 0) {
                rc = pvs_rcog_bayes(feature, work->first, PVS_CAND_MAX, shape, ctx->dic, work->cand, slot, ctx->option,
                                    ctx, pass, &ctx->line->layout);
            }
            // (with the store, the second pass takes the first stage of the box as the first left it)
            if (rc == 0 && !flat && !(ctx->option & PVS_OPT_STORE))
                rc = read_heavy(ctx, slot, read, rw, rh, shape, pass);
            if (rc == 0 && !flat && !(ctx->option & PVS_OPT_STORE))
                rc = read_rare(ctx, slot, read, rw, rh, shape, pass);
            if (rc != 0) return rc;
            if (pass == 1 && (ctx->option & PVS_OPT_STORE) && store.count <= PVS_STORE_BOXES - 1) {
                store.entry[store.count].box = *box;
                ++store.count;
            }
        }
    }
    const int32_t count = clamp_i(slot->cand_num, 0, PVS_CAND_MAX);
    empty_out(slot);
    slot->cand_num = count;
    for (int k = 0; k < count; ++k) {
        const PVS_CANDIDATE& c = work->cand[k];
        slot->code[k][0] = c.code[0];
        slot->code[k][1] = c.code[1];
        slot->score[k][0] = c.score[0];
        slot->score[k][1] = c.score[1];
        slot->attr[k] = static_cast<uint16_t>(c.attr[0] * 256 + c.attr[1]);
    }
    (*ctx->last) = *box;
    return 0;
}

int32_t pvs_rcog_get_highline(const PVS_RCOG_CTX* ctx, int pass, int32_t* H, int32_t* second, int32_t* T)
{
    if (!ctx || !H || !second || !T) return PVS_ERR_CHARFORM_MISSING;
    const int32_t M = ctx->line->max_height;
    if (pass < 0 || pass > 1 || M <= 0) return PVS_ERR_CHARFORM_RANGE;
    const int32_t* s = ctx->line->stats;
    const bool tall = s[PVS_BL_N_TALL] > 0, small = s[PVS_BL_N_SMALL] > 0;
    // In pass 0 every counted class needs a height, used or not.
    if (pass == 0 && ((tall && s[PVS_BL_TALL_H] < 1) || (small && s[PVS_BL_SMALL_H] < 1)))
        return PVS_ERR_CHARFORM_RANGE;
    if (pass == 1 || (!tall && !small)) {
        *H = M;
        *second = M / 8 + M / 2 + 1;
        *T = 0;
        return 0;
    }
    if (small) {
        const int32_t x = s[PVS_BL_SMALL_H];
        *H = x + x / 2;
        *second = x;
        *T = s[PVS_BL_BASE] - x - x / 2 + 1;
        return 0;
    }
    const int32_t t = s[PVS_BL_TALL_H];
    *H = t;
    *second = t / 8 + t / 2 + 1;
    *T = s[PVS_BL_TALL_TOP];
    return 0;
}
