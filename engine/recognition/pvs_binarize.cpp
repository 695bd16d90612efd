#include "pvs_binarize.h"

#include <cstring>

namespace {

int iabs(int v)
{
    return v < 0 ? -v : v;
}

bool size_ok(int W, int H)
{
    return W >= 5 && W <= PVS_LINE_W_MAX && H >= 5 && H <= PVS_LINE_H_MAX;
}

void stretch(uint8_t* g, int count, int32_t* gain)
{
    int lo = 255, hi = 0;
    for (int i = 0; i < count; ++i) {
        if (g[i] < lo) lo = g[i];
        if (g[i] > hi) hi = g[i];
    }
    const int r = (hi - lo) & 255;
    if (r > 127) {
        *gain = 1;
        return;
    }
    const int s = r > 63 ? 1 : (r > 31 ? 2 : 3);
    const int base = (255 - ((r << s) & 255)) / 2;
    for (int i = 0; i < count; ++i) {
        const int v = base + ((g[i] - lo) << s);
        g[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    *gain = 1 << s;
}

// Sharpening strength k (0..8): the first j whose diff_bright[j] is below the edge level e, 8
// when none. e is the largest value that more than a sixteenth of the differences above 20 reach,
// so e > diff_bright[j] exactly when more than that many differences exceed diff_bright[j]; with
// no difference above 20, e is at most 20 and k is 8.
int sharpening(const uint8_t* g, int W, int H, const PVS_KERNELS& kern)
{
    int32_t above[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int y = 0; y <= H - 3; ++y)
        kern.edge_counts(g + y * W, W, above);
    const int32_t limit = above[7] / 16;  // diff_bright[7] is 20
    for (int j = 0; j < 8; ++j) {
        if (above[j] > limit) return j;
    }
    return 8;
}

void sharpen(uint8_t* g, int W, int H, int k, const PVS_KERNELS& kern)
{
    // the rows above and at the one being written, as they were before
    uint8_t copies[2][PVS_LINE_W_MAX];
    uint8_t* prev = copies[0];
    uint8_t* cur = copies[1];
    std::memcpy(prev, g, static_cast<size_t>(W));
    std::memcpy(cur, g + W, static_cast<size_t>(W));
    for (int y = 1; y < H - 1; ++y) {
        const uint8_t* next = g + (y + 1) * W;  // not yet changed
        kern.sharpen_row(prev, cur, next, W, k, g + y * W);
        uint8_t* spare = prev;
        prev = cur;
        cur = spare;
        std::memcpy(cur, next, static_cast<size_t>(W));
    }
}

// Equal neighbours along the rows, per mille of the pairs.
int flat_share(const uint8_t* g, int W, int H)
{
    int32_t flat = 0;
    for (int y = 0; y < H; ++y) {
        const uint8_t* r = g + y * W;
        for (int x = 0; x + 1 < W; ++x)
            flat += r[x] == r[x + 1];
    }
    return static_cast<int>(flat * 1000 / (H * (W - 1)));
}

// 3 x 3 binomial smoothing of g into out; the border rows and columns are copied.
void smooth3(const uint8_t* g, uint8_t* out, int W, int H)
{
    std::memcpy(out, g, static_cast<size_t>(W * H));
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const uint8_t* r = g + y * W + x;
            const int s =
                r[-W - 1] + 2 * r[-W] + r[-W + 1] + 2 * r[-1] + 4 * r[0] + 2 * r[1] + r[W - 1] + 2 * r[W] + r[W + 1];
            out[y * W + x] = static_cast<uint8_t>((s + 8) / 16);
        }
}

struct Window {
    int start, width;
};

Window window_at(int i, int n, int m, int W)
{
    if (i == 2 * m - 2) return {n * (m - 1), W - n * (m - 1)};
    return {i * n / 2, n};
}

// Threshold t of window 2k bent towards its neighbours at column offset j of block k.
int bend(const uint8_t* t, const uint8_t* high, int k, int windows, int j, int w)
{
    const int own = t[2 * k];
    int left = own, right = own;
    if (2 * k - 1 >= 0 && high[2 * k - 1] != 1) left = t[2 * k - 1];
    if (2 * k + 1 < windows && high[2 * k + 1] != 1) right = t[2 * k + 1];
    const int two_j = 2 * j - w;
    const int q =
        2 * j < w ? static_cast<int16_t>(two_j * (own - left) / w) : static_cast<int16_t>(two_j * (right - own) / w);
    return own + q;
}

}  // namespace

void pvs_bin_blocks(int W, int H, int* n, int* m)
{
    *n = H < 20 ? 10 : H / 2;
    *m = W / *n;
    if (*m < 1) *m = 1;
}

int32_t pvs_bin_laplacian(const uint8_t* g, int W, int H, int n, int m, uint8_t* low, uint8_t* high,
                          const PVS_KERNELS* kernels)
{
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    if (!g || !low || !high) return PVS_ERR_BIN_MISSING;
    if (!size_ok(W, H) || n < 5 || n > 2048 || m < 1 || m > 256) return PVS_ERR_BIN_RANGE;
    const int windows = 2 * m - 1;
    // Bright and dark pixels of each column (rows 2 .. H - 3): their counts and grey sums. A
    // window adds up its columns, so each pixel is judged once though the windows overlap.
    // (at most 60 rows of 255: no 16-bit column sum wraps)
    uint16_t nb_col[PVS_LINE_W_MAX], nd_col[PVS_LINE_W_MAX], sb_col[PVS_LINE_W_MAX], sd_col[PVS_LINE_W_MAX];
    const size_t row_bytes = sizeof(uint16_t) * static_cast<size_t>(W);
    std::memset(nb_col, 0, row_bytes);
    std::memset(nd_col, 0, row_bytes);
    std::memset(sb_col, 0, row_bytes);
    std::memset(sd_col, 0, row_bytes);
    for (int y = 2; y <= H - 3; ++y)
        kern.laplace_row(g + y * W, W, nb_col, sb_col, nd_col, sd_col);
    // running totals over the columns: a window's sums are two look-ups
    struct Totals {
        int32_t nb, nd, sb, sd;
    };
    Totals run[PVS_LINE_W_MAX + 1];
    run[0] = {0, 0, 0, 0};
    for (int x = 0; x < W; ++x)
        run[x + 1] = {run[x].nb + nb_col[x], run[x].nd + nd_col[x], run[x].sb + sb_col[x], run[x].sd + sd_col[x]};
    for (int i = 0; i < windows; ++i) {
        const Window win = window_at(i, n, m, W);
        const int x_end = win.start + win.width - 3 < W - 3 ? win.start + win.width - 3 : W - 3;
        const int from = win.start + 2;
        const int to = x_end + 1 > from ? x_end + 1 : from;
        const int32_t nb = run[to].nb - run[from].nb, nd = run[to].nd - run[from].nd;
        const int32_t sb = run[to].sb - run[from].sb, sd = run[to].sd - run[from].sd;
        if (nb >= 2 && nd >= 2) {
            const int b = sb / nb, d = sd / nd, mid = (b + d) / 2;
            high[i] = static_cast<uint8_t>((mid + b) / 2);
            low[i] = static_cast<uint8_t>((mid + d) / 2);
        } else if (i > 0) {
            high[i] = high[i - 1];
            low[i] = low[i - 1];
        } else {
            high[i] = low[i] = 1;
        }
    }
    int32_t gap_sum = 0, low_sum = 0;
    for (int i = 0; i < windows; ++i) {
        gap_sum += (high[i] - low[i]) & 255;
        low_sum += low[i];
    }
    const int G = gap_sum / windows, A = low_sum / windows;
    int32_t wide_sum = 0, wide_n = 0;
    for (int i = 0; i < windows; ++i) {
        if (((high[i] - low[i]) & 255) > G) {
            wide_sum += low[i];
            ++wide_n;
        }
    }
    const int A2 = wide_n ? wide_sum / wide_n : A;
    for (int i = 0; i < windows; ++i) {
        const int gap = (high[i] - low[i]) & 255;
        if (gap < G && low[i] > A && low[i] - A > G / 2) low[i] = static_cast<uint8_t>((A2 + A) / 2);
    }
    return 0;
}

int32_t pvs_bin_binarize(const uint8_t* g, int W, int H, int n, int m, uint8_t* bin, const uint8_t* low,
                         const uint8_t* high, const PVS_KERNELS* kernels)
{
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    if (!g || !bin || !low || !high) return PVS_ERR_BIN_MISSING;
    if (!size_ok(W, H) || n < 5 || n > 2048 || m < 1 || m > 256) return PVS_ERR_BIN_RANGE;
    const int last_w = W - n * (m - 1);
    if (last_w < 3) return PVS_ERR_BIN_RANGE;
    const int windows = 2 * m - 1;
    uint8_t mid[PVS_BIN_WINDOWS];
    for (int i = 0; i < windows; ++i)
        mid[i] = static_cast<uint8_t>((low[i] + high[i]) / 2);

    // the bent thresholds of every column
    int16_t tm[PVS_LINE_W_MAX], U[PVS_LINE_W_MAX], V[PVS_LINE_W_MAX];
    for (int k = 0; k < m; ++k) {
        const int x0 = k * n, w = k == m - 1 ? last_w : n;
        for (int j = 0; j < w; ++j) {
            tm[x0 + j] = static_cast<int16_t>(bend(mid, high, k, windows, j, w));
            U[x0 + j] = static_cast<int16_t>(bend(high, high, k, windows, j, w));
            V[x0 + j] = static_cast<int16_t>(bend(low, high, k, windows, j, w));
        }
    }
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = g + y * W;
        uint8_t* out = bin + y * W;
        if (y < 2 || y >= H - 2) {
            for (int x = 0; x < W; ++x)
                out[x] = row[x] > tm[x] ? 1 : 0;
            continue;
        }
        out[0] = row[0] > mid[0] ? 1 : 0;
        out[1] = row[1] > mid[0] ? 1 : 0;
        out[W - 2] = row[W - 2] > mid[windows - 1] ? 1 : 0;
        out[W - 1] = row[W - 1] > mid[windows - 1] ? 1 : 0;
        kern.threshold_row(row, W, U, V, out);
    }

    // Undecided pixels take the value of the nearest decided pixel of least grey difference.
    int last_found[4] = {0, 0, 0, 0};
    for (int k = 0; k < m; ++k) {
        const int x0 = k * n, x1 = k == m - 1 ? W - 3 : x0 + n - 1;
        const int w = k == m - 1 ? last_w : n;
        for (int y = 2; y <= H - 3; ++y) {
            // the next undecided pixel of the block's row (a resolved one behind it may read 4 again)
            uint8_t* row = bin + y * W;
            for (int x = x0; x < x0 + w; ++x) {
                const void* next = std::memchr(row + x, 4, static_cast<size_t>(x0 + w - x));
                if (!next) break;
                x = static_cast<int>(static_cast<const uint8_t*>(next) - row);
                const int C = g[y * W + x];
                int diff[4] = {65535, 65535, 65535, 65535};
                for (int yy = y - 1; yy >= 1; --yy) {
                    const uint8_t v = bin[yy * W + x];
                    if (v < 4) {
                        diff[0] = iabs(C - g[yy * W + x]);
                        last_found[0] = v;
                        break;
                    }
                }
                for (int yy = y + 1; yy <= H - 2; ++yy) {
                    const uint8_t v = bin[yy * W + x];
                    if (v < 4) {
                        diff[1] = iabs(C - g[yy * W + x]);
                        last_found[1] = v;
                        break;
                    }
                }
                for (int xx = x - 1; xx >= x0; --xx) {
                    const uint8_t v = bin[y * W + xx];
                    if (v < 4) {
                        diff[2] = iabs(C - g[y * W + xx]);
                        last_found[2] = v;
                        break;
                    }
                }
                for (int xx = x + 1; xx <= x1; ++xx) {
                    const uint8_t v = bin[y * W + xx];
                    if (v < 4) {
                        diff[3] = iabs(C - g[y * W + xx]);
                        last_found[3] = v;
                        break;
                    }
                }
                int pick = 3;
                if (diff[0] < diff[1] && diff[0] < diff[2] && diff[0] < diff[3]) {
                    pick = 0;
                } else if (diff[1] < diff[2] && diff[1] < diff[3]) {
                    pick = 1;
                } else if (diff[2] < diff[3]) {
                    pick = 2;
                }
                bin[y * W + x] = static_cast<uint8_t>((last_found[pick] & 1) + 4);
            }
        }
    }
    // the lowest bits, eight pixels at a time
    const size_t count = static_cast<size_t>(W * H);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v;
        std::memcpy(&v, bin + i, 8);
        v &= 0x0101010101010101ull;
        std::memcpy(bin + i, &v, 8);
    }
    for (; i < count; ++i)
        bin[i] &= 1;
    return 0;
}

int32_t pvs_bin_isocount(uint8_t* bin, int W, int H, int32_t* count, int keep, const PVS_KERNELS* kernels)
{
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    if (!bin || !count) return PVS_ERR_BIN_MISSING;
    if (!size_ok(W, H) || keep < 1 || keep > 10) return PVS_ERR_BIN_RANGE;
    // A lone blot with fewer than `keep` ink pixels in its 3 x 3 block is a speck.
    const int most = keep - 1;
    int32_t n = 0;
    auto at = [&](int x, int y, int dx, int dy) {
        // mirror each axis on its own, then clamp: a corner never reads outside the line
        int xx = x + dx, yy = y + dy;
        if (xx < 0 || xx >= W) xx = x - dx;
        if (yy < 0 || yy >= H) yy = y - dy;
        xx = xx < 0 ? 0 : (xx >= W ? W - 1 : xx);
        yy = yy < 0 ? 0 : (yy >= H ? H - 1 : yy);
        return bin[yy * W + xx];
    };
    // a pixel near the edges: out-of-line neighbours read by their mirror images
    auto edge = [&](int x, int y) {
        // a mirrored pixel of the 3 x 3 block is one of its pixels inside the line: no ink among
        // those, no speck (the cheaper test first)
        bool ink_near = false;
        for (int yy = y > 0 ? y - 1 : 0; yy <= y + 1 && yy < H && !ink_near; ++yy) {
            for (int xx = x > 0 ? x - 1 : 0; xx <= x + 1 && xx < W; ++xx)
                ink_near = ink_near || bin[yy * W + xx] == 0;
        }
        if (!ink_near) return;
        for (int d = -2; d <= 2; ++d) {
            if (!at(x, y, d, -2) || !at(x, y, d, 2) || !at(x, y, -2, d) || !at(x, y, 2, d)) return;
        }
        int ink = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                ink += at(x, y, dx, dy) == 0;
        }
        if (ink == 0 || ink > most) return;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && xx < W && yy >= 0 && yy < H) bin[yy * W + xx] = 1;
            }
        }
        ++n;
    };
    for (int y = 0; y < H; ++y) {
        if (y < 2 || y >= H - 2) {
            for (int x = 0; x < W; ++x)
                edge(x, y);
            continue;
        }
        edge(0, y);
        edge(1, y);
        // away from the edges the tests read straight; each speck cleared before the search goes on
        uint8_t* r = bin + y * W;
        for (int x = 2; (x = kern.lone_find(r, W, x, W - 2, most, 0)) < W - 2; ++x) {
            for (int dy = -1; dy <= 1; ++dy) {
                uint8_t* row = r + dy * W + x;
                row[-1] = row[0] = row[1] = 1;
            }
            ++n;
        }
        edge(W - 2, y);
        edge(W - 1, y);
    }
    *count = n;
    return 0;
}

bool pvs_bin_noisy(const uint8_t* grey, int W, int H)
{
    return grey && size_ok(W, H) && flat_share(grey, W, H) < PVS_BIN_NOISY_FLAT;
}

bool pvs_bin_restore_noisy(uint8_t* grey, uint8_t* scratch, int W, int H)
{
    if (!scratch || !pvs_bin_noisy(grey, W, H)) return false;
    // The noise smoothed (s), then twice its difference from a 5 x 5 binomial smoothing of s added
    // back: a photograph's blur spans more than the 3 x 3 sharpening reaches.
    // The 5 x 5 smoothing (edge pixels repeated) taken a column, then a row at a time.
    smooth3(grey, scratch, W, H);
    uint16_t col[PVS_LINE_W_MAX];  // at most 16 * 255
    for (int y = 0; y < H; ++y) {
        const uint8_t* r[5];
        for (int dy = -2; dy <= 2; ++dy)
            r[dy + 2] = scratch + (y + dy < 0 ? 0 : (y + dy >= H ? H - 1 : y + dy)) * W;
        for (int x = 0; x < W; ++x)
            col[x] = static_cast<uint16_t>(r[0][x] + 4 * r[1][x] + 6 * r[2][x] + 4 * r[3][x] + r[4][x]);
        for (int x = 0; x < W; ++x) {
            int32_t wide;
            if (x >= 2 && x < W - 2) {
                const uint16_t* c = col + x;
                wide = c[-2] + 4 * c[-1] + 6 * c[0] + 4 * c[1] + c[2];
            } else {
                static const int kTap[5] = {1, 4, 6, 4, 1};
                wide = 0;
                for (int dx = -2; dx <= 2; ++dx)
                    wide += kTap[dx + 2] * col[x + dx < 0 ? 0 : (x + dx >= W ? W - 1 : x + dx)];
            }
            const int s = r[2][x];
            const int v = s + 2 * (s - (wide + 128) / 256);
            grey[y * W + x] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    return true;
}

static void grey_histogram(const uint8_t* grey, int count, int32_t hist[256])
{
    std::memset(hist, 0, 256 * sizeof(int32_t));
    for (int i = 0; i < count; ++i)
        ++hist[grey[i]];
}

// The median grey of a histogram of count pixels.
static int median_grey(const int32_t hist[256], int count)
{
    int level = 0;
    for (int32_t seen = hist[0]; 2 * seen < count && level < 255;)
        seen += hist[++level];
    return level;
}

// The mean distance of the pixels lighter than the paper from it: the paper's noise.
static int paper_deviation(const uint8_t* grey, int count, int paper)
{
    int64_t above = 0, spread = 0;
    for (int i = 0; i < count; ++i) {
        if (grey[i] <= paper) continue;
        ++above;
        spread += grey[i] - paper;
    }
    return above ? static_cast<int>(spread / above) : 0;
}

int pvs_bin_faint_threshold(const uint8_t* grey, int count, int least_deviation)
{
    const int paper = pvs_bin_paper_level(grey, count);
    int deviation = paper_deviation(grey, count, paper);
    if (deviation < least_deviation) deviation = least_deviation;
    return paper - PVS_BIN_FAINT_DEVIATIONS * deviation;
}

int32_t pvs_bin_faint(uint8_t* grey, int W, int H, uint8_t* bin, int32_t* gain, int keep, const PVS_KERNELS* kernels,
                      int least_deviation)
{
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    if (!grey || !bin || !gain) return PVS_ERR_BIN_MISSING;
    if (!size_ok(W, H)) return PVS_ERR_BIN_RANGE;
    uint16_t step = 1;
    int32_t rc = pvs_binarize(grey, W, H, bin, gain, &step, keep, PVS_SCALE_ONE, false, &kern, true);
    if (rc != 0) return rc;
    const int count = W * H;
    const int t = pvs_bin_faint_threshold(grey, count, least_deviation);
    for (int i = 0; i < count; ++i)
        if (grey[i] < t) bin[i] = 0;
    int32_t specks = 0;
    return pvs_bin_isocount(bin, W, H, &specks, keep, &kern);
}

void pvs_bin_clear_paper_noise(const uint8_t* grey, int count, uint8_t* bin)
{
    int32_t hist[256];
    grey_histogram(grey, count, hist);
    const int median = median_grey(hist, count);
    // A line whose commonest light grey (over runs of five, white clipped by the sharpening apart)
    // lies well above its median is mostly strokes (a short blurred string): its median is no paper.
    int common = median;
    int32_t best = -1;
    for (int g = median; g < 253; ++g) {
        int32_t run = 0;
        for (int d = -2; d <= 2; ++d)
            run += g + d >= 0 ? hist[g + d] : 0;
        if (run > best) {
            best = run;
            common = g;
        }
    }
    if (common - median > PVS_BIN_PAPER_SPREAD) return;
    const int t = median - PVS_BIN_NOISE_DEVIATIONS * paper_deviation(grey, count, median);
    for (int i = 0; i < count; ++i)
        if (grey[i] > t) bin[i] = 1;
}

int pvs_bin_paper_level(const uint8_t* grey, int count)
{
    int32_t hist[256];
    grey_histogram(grey, count, hist);
    return median_grey(hist, count);
}

void pvs_bin_narrow(uint8_t* low, uint8_t* high, int windows)
{
    if (!low || !high) return;
    for (int i = 0; i < windows; ++i) {
        if (high[i] < low[i]) continue;
        const int q = (high[i] - low[i]) / 4;
        high[i] = static_cast<uint8_t>(high[i] - q);
        low[i] = static_cast<uint8_t>(low[i] + q);
    }
}

int32_t pvs_binarize(uint8_t* grey, int W, int H, uint8_t* bin, int32_t* gain, uint16_t* step, int speck_keep,
                     int32_t scale, bool as_drawn_larger, const PVS_KERNELS* kernels, bool restore_noisy)
{
    const PVS_KERNELS& kern = kernels ? *kernels : pvs_kernels_scalar;
    if (!grey || !bin || !gain || !step) return PVS_ERR_BIN_MISSING;
    if (!size_ok(W, H)) return PVS_ERR_BIN_RANGE;
    const uint16_t high_byte = static_cast<uint16_t>(*step & 0xFF00);
    const int low = *step & 0xFF;
    if (low == 0) {
        *step = static_cast<uint16_t>(high_byte | 1);
        return 0;
    }
    if (low == 2) {
        // Latin lines with no lone blot of one to three pixels (no noise) keep blots of four too: the
        // full stop of a small clean line.
        bool quiet = speck_keep == PVS_SPECK_KEEP_LATIN;
        for (int y = 2; y < H - 2 && quiet; ++y)
            quiet = kern.lone_find(bin + y * W, W, 2, W - 2, PVS_SPECK_KEEP_QUIET - 1, 1) == W - 2;
        int32_t specks = 0;
        const int32_t rc = pvs_bin_isocount(bin, W, H, &specks, quiet ? PVS_SPECK_KEEP_QUIET : speck_keep, &kern);
        if (rc != 0) return rc;
        *step = high_byte;
        return 0;
    }
    if (low != 1) {
        *step = high_byte;
        return 0;
    }
    const bool enlarged = as_drawn_larger || pvs_drawn_larger(scale);
    if (enlarged || restore_noisy) pvs_bin_restore_noisy(grey, bin, W, H);  // bin is scratch until binarised
    stretch(grey, W * H, gain);
    const int k = sharpening(grey, W, H, kern);
    if (k != 0) sharpen(grey, W, H, k, kern);
    int n = 0, m = 0;
    pvs_bin_blocks(W, H, &n, &m);
    uint8_t lo[PVS_BIN_WINDOWS], hi[PVS_BIN_WINDOWS];
    int32_t rc = pvs_bin_laplacian(grey, W, H, n, m, lo, hi, &kern);
    if (rc == 0 && enlarged) pvs_bin_narrow(lo, hi, 2 * m - 1);
    if (rc == 0) rc = pvs_bin_binarize(grey, W, H, n, m, bin, lo, hi, &kern);
    if (rc != 0) return rc;
    *step = static_cast<uint16_t>(high_byte | 2);
    return 0;
}
