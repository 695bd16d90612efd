// Initial hint of the character-direction job: where the wide text blocks of the card lie.
#include "mo_pagejobs.h"

namespace {

constexpr MO_INT32 kFrameStart = 1920;
constexpr MO_INT32 kLineSlack = 5;
constexpr MO_INT32 kZones = 6;

struct Point {
    MO_INT32 x, y;
};

// A block of strings on one line; the corner points follow the strings that lie furthest out.
struct Block {
    MO_INT32 left, top, right, bottom;  // grown box
    MO_INT32 width, height;             // size used by the tests, from the first string, then the box
    Point tl, tr, br, bl;
};

void start_block(const MT_STRING &s, bool by_fields, Block *b)
{
    b->left = s.x1, b->top = s.y1, b->right = s.x2, b->bottom = s.y3;
    b->width = by_fields ? s.width : s.x2 - s.x1;
    b->height = by_fields ? s.height : s.y3 - s.y1;
    b->tl = {s.x1, s.y1};
    b->tr = {s.x2, s.y2};
    b->br = {s.x3, s.y3};
    b->bl = {s.x4, s.y4};
}

void join(const MT_STRING &s, Block *b)
{
    if (s.x1 < b->left) b->left = s.x1, b->bl.x = s.x4;
    if (s.y1 < b->top) b->top = s.y1, b->tr.y = s.y2;
    if (s.x2 > b->right) b->right = s.x2, b->br.x = s.x3;
    if (s.y3 > b->bottom) b->bottom = s.y3, b->bl.y = s.y4;
    b->tl = {b->left, b->top};
    b->tr.x = b->right;
    b->br.y = b->bottom;
    b->width = b->right - b->left;
    b->height = b->bottom - b->top;
}

MO_INT32 distance(MO_INT32 a, MO_INT32 b)
{
    return a > b ? a - b : b - a;
}

// Builds the block started by string i from the later strings not yet joined.
void build(const MT_STRING *str, MO_INT32 n, MO_INT32 i, bool by_fields, bool *joined, Block *b)
{
    start_block(str[i], by_fields, b);
    for (MO_INT32 j = i + 1; j < n; ++j) {
        if (joined[j]) continue;
        const MT_STRING &s = str[j];
        if (distance(s.y1, b->top) > kLineSlack || distance(s.y3, b->bottom) > kLineSlack) continue;
        if (static_cast<MO_INT64>(b->width) >= 6LL * b->height || static_cast<MO_INT64>(s.width) >= 6LL * s.height)
            continue;
        joined[j] = true;
        join(s, b);
    }
}

bool in_box(const MT_STRING &s, Point p)
{
    return p.x >= s.x1 && p.x <= s.x3 && p.y >= s.y1 && p.y <= s.y3;
}

}  // namespace

MO_INT32 mo_set_direction_of_initial(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    MO_INT32 *rec = p == nullptr ? nullptr : mo_rotation_record(p);
    if (rec == nullptr) return MO_NG;
    MO_INT32 n = 0;
    const MO_INT32 rc = mo_dtstr_get_num(h, &n);
    if (rc != MO_OK) return rc;
    if (n > PVS_LIST_STRINGS) n = PVS_LIST_STRINGS;
    const MT_STRING *str = mo_hb_result(h)->str;

    MO_INT32 left = kFrameStart, top = kFrameStart, right = 0, bottom = 0;
    for (MO_INT32 i = 0; i < n; ++i) {
        if (str[i].x1 < left) left = str[i].x1;
        if (str[i].y1 < top) top = str[i].y1;
        if (str[i].x2 > right) right = str[i].x2;
        if (str[i].y3 > bottom) bottom = str[i].y3;
    }
    const MO_INT32 xm = left + (right - left) / 2;
    const MO_INT32 third = (bottom - top) / 3;
    const MO_INT32 t1 = top + third, t2 = top + 2 * third;

    // Counting passes: the widest ratio at which some block is wide enough.
    bool joined[PVS_LIST_STRINGS] = {};
    MO_INT32 k = 6, counted = 0;
    MO_INT64 sum_w = 0, sum_h = 0;
    for (; k >= 0 && n > 0; --k) {
        for (MO_INT32 i = 0; i < n; ++i) {
            if (joined[i]) continue;
            Block b;
            build(str, n, i, false, joined, &b);
            if (static_cast<MO_INT64>(b.width) > static_cast<MO_INT64>(k) * b.height) {
                sum_w += b.width;
                sum_h += b.height;
                ++counted;
            }
        }
        if (counted > 0) break;
    }
    if (counted == 0) {
        rec[MO_ROT_HINT] = 0;
        return MO_OK;
    }
    const MO_INT64 aw = sum_w / counted, ah = sum_h / counted;

    // Zone pass: which zones the wide blocks reach.
    for (MO_INT32 i = 0; i < n; ++i)
        joined[i] = false;
    MO_INT32 zone[kZones] = {};
    for (MO_INT32 i = 0; i < n; ++i) {
        if (joined[i]) continue;
        Block b;
        build(str, n, i, true, joined, &b);
        if (static_cast<MO_INT64>(b.width) < static_cast<MO_INT64>(k) * b.height || b.width < aw / 2 ||
            b.height < ah / 2)
            continue;
        bool nested = false;
        for (MO_INT32 j = 0; j < n && !nested; ++j)
            if (j != i && in_box(str[j], b.tl) && in_box(str[j], b.br)) nested = true;
        if (nested) continue;
        const Point corners[4] = {b.tl, b.tr, b.br, b.bl};
        bool middle_left = false, middle_right = false;
        for (const Point &c : corners) {
            if (c.y >= t1 && c.y < t2) {
                if (c.x < xm)
                    middle_left = true;
                else
                    middle_right = true;
            }
        }
        if (b.tl.x < xm && b.tl.y < t1) ++zone[0];
        if (b.tr.x >= xm && b.tr.y < t1) ++zone[1];
        if (middle_left) ++zone[2];
        if (middle_right) ++zone[3];
        if (b.bl.x < xm && b.bl.y >= t2) ++zone[4];
        if (b.br.x >= xm && b.br.y >= t2) ++zone[5];
    }
    MO_INT32 place[kZones];
    for (MO_INT32 z = 0; z < kZones; ++z) {
        place[z] = 1;
        for (MO_INT32 y = 0; y < kZones; ++y)
            if (zone[y] > zone[z]) ++place[z];
    }
    const bool top_first = place[0] == 1 || place[1] == 1;
    const bool top_second = place[0] == 2 || place[1] == 2;
    const bool top_third = place[0] == 3 || place[1] == 3;
    const bool middle_first = place[2] == 1 || place[3] == 1;
    const bool rule_a = top_first && place[4] != 1 && place[5] != 1;
    const bool rule_b = top_second && middle_first && place[4] >= 3 && place[5] >= 3;
    const bool rule_c = top_third && middle_first && place[4] >= 4 && place[5] >= 4;
    rec[MO_ROT_HINT] = rule_a || rule_b || rule_c ? 1 : 0;
    return MO_OK;
}
