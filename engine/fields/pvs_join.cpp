// Joining strings that continue each other: the nearest fitting string is appended to a
// string (or the string to it), and strings that end or start with a conjunction are continued.
#include "pvs_category.h"
#include "pvs_name.h"

namespace {

constexpr MO_INT32 FAR = 1920;

// Conjunction words, compared in lower case.
constexpr char conjunction[3][8] = {"and", "of", "&"};

MO_UINT8 low(const PVS_STRING *s, MO_INT32 k)
{
    const MO_UINT8 c = static_cast<MO_UINT8>(pvs_char_code(&s->ch[k], 0) & 0xFF);
    return c >= 'A' && c <= 'Z' ? static_cast<MO_UINT8>(c + 32) : c;
}

bool space_at(const PVS_STRING *s, MO_INT32 k)
{
    return pvs_char_code(&s->ch[k], 0) == 0x0020;
}

// Characters of a conjunction word at position at, or 0.
MO_INT32 conjunction_at(const PVS_STRING *s, MO_INT32 at)
{
    for (const auto &word : conjunction) {
        MO_INT32 len = 0;
        while (len < 8 && word[len] != 0)
            ++len;
        if (at < 0 || at + len > s->char_num) continue;
        bool same = true;
        for (MO_INT32 k = 0; k < len && same; ++k)
            same = low(s, at + k) == static_cast<MO_UINT8>(word[k]);
        if (same) return len;
    }
    return 0;
}

bool ends_with_conjunction(const PVS_STRING *s)
{
    for (const auto &word : conjunction) {
        MO_INT32 len = 0;
        while (len < 8 && word[len] != 0)
            ++len;
        const MO_INT32 at = s->char_num - len;
        if (at >= 1 && space_at(s, at - 1) && conjunction_at(s, at) == len) return true;
    }
    return false;
}

bool starts_with_conjunction(const PVS_STRING *s)
{
    const MO_INT32 len = conjunction_at(s, 0);
    return len > 0 && len < s->char_num && space_at(s, len);
}

MO_INT32 lo(MO_INT32 a, MO_INT32 b)
{
    return a < b ? a : b;
}
MO_INT32 hi(MO_INT32 a, MO_INT32 b)
{
    return a > b ? a : b;
}
MO_INT32 absolute(MO_INT32 a)
{
    return a < 0 ? -a : a;
}

// One direction of t seen from i: a corner relation goes to the side whose offset is smaller.
MO_INT32 one_direction(const PVS_STRING *a, const PVS_STRING *b, MO_INT32 flags)
{
    const MO_INT32 vertical = flags & (PVS_REL_ABOVE | PVS_REL_BELOW);
    const MO_INT32 side = flags & (PVS_REL_LEFT | PVS_REL_RIGHT);
    if (vertical == 0 || side == 0) {
        if (flags == PVS_REL_ABOVE || flags == PVS_REL_BELOW || flags == PVS_REL_LEFT || flags == PVS_REL_RIGHT)
            return flags;
        return 0;
    }
    if (vertical != PVS_REL_ABOVE && vertical != PVS_REL_BELOW) return 0;
    if (side != PVS_REL_LEFT && side != PVS_REL_RIGHT) return 0;
    const MO_INT32 dv = vertical == PVS_REL_ABOVE ? absolute(a->box_y - b->box_y)
                                                  : absolute((a->box_y + a->box_height) - (b->box_y + b->box_height));
    const MO_INT32 dh = side == PVS_REL_RIGHT ? absolute(b->box_x - (a->box_x + a->box_width))
                                              : absolute(a->box_x - (b->box_x + b->box_width));
    return dv < dh ? vertical : side;
}

bool allowed_direction(MO_INT32 dir, MO_INT32 order, MO_INT32 allow_vertical, MO_INT32 allow_side)
{
    if (order == 0) return (allow_vertical && dir == PVS_REL_BELOW) || (allow_side && dir == PVS_REL_RIGHT);
    return (allow_vertical && dir == PVS_REL_ABOVE) || (allow_side && dir == PVS_REL_LEFT);
}

}  // namespace

MO_INT32 pvs_post_join_string(PVS_STRING *list, MO_INT32 count, MO_INT32 i, MO_INT32 order, MO_INT32 allow_vertical,
                              MO_INT32 allow_side, MO_INT32 same_category, MO_INT32 uncategorised, MO_INT32 tolerance,
                              PVS_SRCH_HANDLE *s, PVS_HANDLE *p)
{
    if (list == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (i < 0 || i >= PVS_LIST_STRINGS || count < 0 || count > PVS_LIST_STRINGS || (order != 0 && order != 1) ||
        tolerance < 0 || tolerance > 10)
        return PVS_ERR_POST_RANGE;
    PVS_STRING *si = &list[i];
    if (i >= count || si->char_num <= 0 || si->char_num > PVS_CHARS) return 0;
    MO_INT32 r;
    if (order == 0 && (si->category & PVS_CAT_COMPANY)) {
        // a company whose keyword ends it is not continued
        if ((r = pvs_post_check_join_company(list, &count, i, s, p)) < 0) return r;
        if (r == 0) return 0;
    }
    const MO_INT64 h = si->box_height;
    const MO_INT64 f = tolerance;
    MO_INT32 avg_i = -1;
    if ((r = pvs_post_get_ave_conf(si, 0, -1, 0, &avg_i)) < 0) return r;

    MO_INT32 best = -1, best_distance = FAR, best_dir = 0;
    bool best_space = true;
    for (MO_INT32 t = 0; t < count; ++t) {
        PVS_STRING *st = &list[t];
        if (t == i || st->char_num <= 0 || st->char_num > PVS_CHARS) continue;
        if (!((uncategorised && st->category == 0) || (same_category && st->category == si->category))) continue;
        if ((r = pvs_post_check_adapt_to_category(list, t, si->category)) < 0) return r;
        if (r != 1) continue;
        MO_INT32 d = FAR;
        const MO_INT32 flags = pvs_post_get_position_relation(list, i, t, &d);
        if (flags < 0) return flags;
        const MO_INT32 dir = one_direction(si, st, flags);
        if (dir == 0 || !allowed_direction(dir, order, allow_vertical, allow_side)) continue;
        if (d >= best_distance) continue;
        const bool side = dir == PVS_REL_LEFT || dir == PVS_REL_RIGHT;
        const MO_INT64 ht = st->box_height;
        // a smaller string just right of and below an uncategorised string continues it without a space
        const bool tucked = uncategorised && order == 0 && si->category == 0 && st->category == 0 &&
                            dir == PVS_REL_RIGHT && d <= 2 && st->box_y > si->box_y && ht < h && avg_i != -1 &&
                            avg_i <= 149;
        if (!tucked) {
            if (9 * ht > h * (f + 10) || 11 * ht < h * (10 - f)) continue;
            if (side ? 9 * f * h < 10 * static_cast<MO_INT64>(d) : f * h < 10 * static_cast<MO_INT64>(d)) continue;
        }
        if (order == 1 && (st->category & PVS_CAT_COMPANY)) {
            if ((r = pvs_post_check_join_company(list, &count, t, s, p)) < 0) return r;
            if (r == 0) continue;
        }
        best = t;
        best_distance = d;
        best_dir = dir;
        best_space = !(tucked || (side && d < 0));
    }
    if (best < 0) return 0;

    PVS_STRING *target = order == 0 ? si : &list[best];
    PVS_STRING *source = order == 0 ? &list[best] : si;
    const MO_INT32 space = best_space ? 1 : 0;
    if (target->char_num + space + source->char_num > PVS_CHARS) return 0;
    const MO_UINT16 category = si->category;
    const bool side = best_dir == PVS_REL_LEFT || best_dir == PVS_REL_RIGHT;
    if (!pvs_post_append_string(target, source, space)) return 0;
    target->category = category;
    target->ref_height = hi(target->ref_height, source->ref_height);
    const MO_INT32 x0 = lo(target->box_x, source->box_x), y0 = lo(target->box_y, source->box_y);
    const MO_INT32 x1 = hi(target->box_x + target->box_width, source->box_x + source->box_width);
    const MO_INT32 y1 = hi(target->box_y + target->box_height, source->box_y + source->box_height);
    target->box_x = x0;
    target->box_y = y0;
    target->box_width = x1 - x0;
    target->box_height = y1 - y0;
    target->length = side ? target->length + source->length : hi(target->length, source->length);
    source->char_num = 0;
    source->category = 0;
    source->length = 0;
    return 1;
}

MO_INT32 pvs_post_join_conjunction_string(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s, PVS_HANDLE *p)
{
    if (list == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (count < 0 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    MO_INT32 r;
    for (MO_INT32 i = 0; i < count; ++i) {
        if (list[i].char_num <= 0 || list[i].char_num > PVS_CHARS || !ends_with_conjunction(&list[i])) continue;
        if ((r = pvs_post_join_string(list, count, i, 0, 1, 1, 1, 1, 5, s, p)) < 0) return r;
    }
    for (MO_INT32 k = 0; k < count; ++k) {
        if (list[k].char_num <= 0 || list[k].char_num > PVS_CHARS || !starts_with_conjunction(&list[k])) continue;
        if ((r = pvs_post_join_string(list, count, k, 1, 1, 1, 1, 1, 5, s, p)) < 0) return r;
    }
    return PVS_OK;
}
