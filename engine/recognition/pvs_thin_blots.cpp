#include "pvs_thin_blots.h"

namespace {

constexpr uint8_t kInk = 0, kGround = 1, kHeld = 2;

// Whether the 3 x 3 block round i holds no ground (held ink counts as ink).
bool core(const uint8_t* bin, int i, int W)
{
    for (int dy = -1; dy <= 1; ++dy) {
        const uint8_t* r = bin + i + dy * W;
        if (r[-1] == kGround || r[0] == kGround || r[1] == kGround) return false;
    }
    return true;
}

// Whether the ring two pixels round the 2 x 2 square at (x, y) holds no ink: the square belongs
// to a dot of at most 4 x 4 pixels (the dot of an i, a full stop).
bool lone_dot(const uint8_t* bin, int x, int y, int W, int H)
{
    int inside = 0;
    for (int yy = y - 2; yy <= y + 3; ++yy)
        for (int xx = x - 2; xx <= x + 3; ++xx) {
            if (yy < 0 || yy >= H || xx < 0 || xx >= W || bin[yy * W + xx] == kGround) continue;
            if (yy == y - 2 || yy == y + 3 || xx == x - 2 || xx == x + 3) return false;
            ++inside;
        }
    return inside >= PVS_THIN_BLOT_DOT;
}

bool held_beside(const uint8_t* bin, int x, int y, int W, int H)
{
    for (int yy = y > 0 ? y - 1 : 0; yy <= y + 1 && yy < H; ++yy)
        for (int xx = x > 0 ? x - 1 : 0; xx <= x + 1 && xx < W; ++xx)
            if (bin[yy * W + xx] == kHeld) return true;
    return false;
}

}  // namespace

int32_t pvs_bin_drop_thin_blots(uint8_t* bin, int W, int H, int32_t* cleared)
{
    if (!bin || !cleared) return PVS_ERR_BIN_MISSING;
    if (W < 5 || W > PVS_LINE_W_MAX || H < 5 || H > PVS_LINE_H_MAX) return PVS_ERR_BIN_RANGE;
    *cleared = 0;
    int32_t ink = 0, cores = 0;
    for (int i = 0; i < W * H; ++i)
        ink += bin[i] == kInk;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x)
            cores += bin[y * W + x] == kInk && core(bin, y * W + x, W);
    if (ink == 0 || cores * PVS_THIN_BLOT_CORE_SHARE < ink) return 0;
    // Cores and lone dots are held first, then the ink joined to held ink, forwards then backwards until none joins.
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const int i = y * W + x;
            if (bin[i] == kInk && core(bin, i, W)) bin[i] = kHeld;
        }
    for (int y = 0; y + 1 < H; ++y)
        for (int x = 0; x + 1 < W; ++x) {
            const int i = y * W + x;
            if (bin[i] == kInk && bin[i + 1] == kInk && bin[i + W] == kInk && bin[i + W + 1] == kInk &&
                lone_dot(bin, x, y, W, H))
                bin[i] = bin[i + 1] = bin[i + W] = bin[i + W + 1] = kHeld;
        }
    bool settled = false;
    for (int round = 0; round < PVS_THIN_BLOT_ROUNDS && !settled; ++round) {
        int32_t joined = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (bin[y * W + x] == kInk && held_beside(bin, x, y, W, H)) {
                    bin[y * W + x] = kHeld;
                    ++joined;
                }
        for (int y = H - 1; y >= 0; --y)
            for (int x = W - 1; x >= 0; --x)
                if (bin[y * W + x] == kInk && held_beside(bin, x, y, W, H)) {
                    bin[y * W + x] = kHeld;
                    ++joined;
                }
        settled = joined == 0;
    }
    int32_t n = 0;
    for (int i = 0; i < W * H; ++i) {
        if (bin[i] == kHeld) {
            bin[i] = kInk;
        } else if (bin[i] == kInk) {
            if (settled) {
                bin[i] = kGround;
                ++n;
            }
        }
    }
    *cleared = n;
    return 0;
}
