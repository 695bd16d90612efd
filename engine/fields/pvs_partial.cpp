// Partial recognition of a page rectangle.
#include "pvs_partial.h"

#include <string.h>

#include "interface/mo_ptr.h"
#include "interface/pvs_ocr.h"
#include "recognition/pvs_linerecog.h"

namespace {

constexpr MO_INT32 kAcross = 64;

// Stretch step d = 100 / (percentage - 100); 0 for 100; -1 for a percentage not accepted.
MO_INT32 stretch_step(MO_INT32 percentage)
{
    switch (percentage) {
    case 100:
        return 0;
    case 110:
    case 120:
    case 133:
    case 150:
    case 200:
        return 100 / (percentage - 100);
    default:
        return -1;
    }
}

}  // namespace

MO_INT32 pvs_post_get_extract_image(const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *x, MO_INT32 *y,
                                    MO_INT32 *w, MO_INT32 *h, MO_INT32 turn, MO_UINT8 *buffer)
{
    if (page == nullptr || x == nullptr || y == nullptr || w == nullptr || h == nullptr || buffer == nullptr)
        return PVS_ERR_POST_NULL;
    const MO_INT32 x0 = *x, y0 = *y, bw = *w, bh = *h;
    if (width < 1 || height < 1 || width > PVS_PART_PAGE_MAX || height > PVS_PART_PAGE_MAX || x0 < 0 || y0 < 0 ||
        bw <= 0 || bh <= 0 || x0 + bw > width || y0 + bh > height ||
        static_cast<MO_INT64>(bw) * bh > PVS_PART_IMAGE_MAX || turn < 0 || turn > 3)
        return PVS_ERR_POST_RANGE;
    MO_UINT8 *o = buffer;
    if (turn == 0) {
        for (MO_INT32 r = 0; r < bh; ++r, o += bw)
            memcpy(o, page + static_cast<MO_INT64>(y0 + r) * width + x0, bw);
    } else if (turn == 1 || turn == 2) {
        // Columns become rows: counter-clockwise reads the last column first, top to bottom;
        // clockwise reads the first column first, bottom to top.
        for (MO_INT32 i = 0; i < bw; ++i) {
            const MO_INT32 col = turn == 1 ? x0 + bw - 1 - i : x0 + i;
            for (MO_INT32 r = 0; r < bh; ++r) {
                const MO_INT32 row = turn == 1 ? y0 + r : y0 + bh - 1 - r;
                *o++ = page[static_cast<MO_INT64>(row) * width + col];
            }
        }
        *w = bh;
        *h = bw;
    } else {
        for (MO_INT32 i = 0; i < bh; ++i) {
            const MO_UINT8 *src = page + static_cast<MO_INT64>(y0 + bh - 1 - i) * width + x0;
            for (MO_INT32 c = bw - 1; c >= 0; --c)
                *o++ = src[c];
        }
    }
    *x = 0;
    *y = 0;
    return PVS_OK;
}

MO_INT32 pvs_post_stretch_image(const MO_UINT8 *image, MO_INT32 *w, MO_INT32 *h, MO_INT32 percentage, MO_UINT8 *out,
                                MO_INT32 vertical)
{
    if (image == nullptr || w == nullptr || h == nullptr || out == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 d = stretch_step(percentage);
    const MO_INT32 iw = *w, ih = *h;
    if (iw <= 0 || ih <= 0 || d < 0 || (vertical != 0 && vertical != 1) ||
        static_cast<MO_INT64>(iw) * ih > PVS_PART_IMAGE_MAX)
        return PVS_ERR_POST_RANGE;
    if (d == 0) {
        memcpy(out, image, static_cast<size_t>(iw) * ih);
        return PVS_OK;
    }
    const MO_INT32 along = vertical ? ih : iw;
    const MO_INT32 grown = along + (along + d - 1) / d;
    const MO_INT32 nw = vertical ? iw : grown;
    const MO_INT32 nh = vertical ? grown : ih;
    if (static_cast<MO_INT64>(nw) * nh > PVS_PART_IMAGE_MAX) return PVS_ERR_POST_RANGE;
    if (vertical) {
        MO_UINT8 *o = out;
        for (MO_INT32 k = 0; k < ih; ++k) {
            const MO_UINT8 *a = image + static_cast<MO_INT64>(k) * iw;
            memcpy(o, a, iw);
            o += iw;
            if (k % d == 0) {
                const MO_UINT8 *b = k + 1 < ih ? a + iw : a;
                for (MO_INT32 c = 0; c < iw; ++c)
                    o[c] = static_cast<MO_UINT8>((a[c] + b[c]) >> 1);
                o += iw;
            }
        }
    } else {
        for (MO_INT32 r = 0; r < ih; ++r) {
            const MO_UINT8 *a = image + static_cast<MO_INT64>(r) * iw;
            MO_UINT8 *o = out + static_cast<MO_INT64>(r) * nw;
            for (MO_INT32 k = 0; k < iw; ++k) {
                *o++ = a[k];
                if (k % d == 0) *o++ = static_cast<MO_UINT8>((a[k] + a[k + 1 < iw ? k + 1 : k]) >> 1);
            }
        }
    }
    *w = nw;
    *h = nh;
    return PVS_OK;
}

MO_INT32 pvs_post_part_ocr_cutimage(const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 colour, MO_INT32 x1,
                                    MO_INT32 y1, MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4,
                                    MO_INT32 y4, MO_UINT8 *buffer, MO_INT32 *line_width, MO_INT32 *line_height,
                                    MO_INT32 *scale, MO_INT32 vertical)
{
    if (page == nullptr || buffer == nullptr || line_width == nullptr || line_height == nullptr || scale == nullptr)
        return PVS_ERR_POST_NULL;
    if (width < PVS_PART_PAGE_MIN || width > PVS_PART_PAGE_MAX || height < PVS_PART_PAGE_MIN ||
        height > PVS_PART_PAGE_MAX || (vertical != 0 && vertical != 1))
        return PVS_ERR_POST_RANGE;
    const MO_INT32 xs[4] = {x1, x2, x3, x4};
    const MO_INT32 ys[4] = {y1, y2, y3, y4};
    for (MO_INT32 k = 0; k < 4; ++k)
        if (xs[k] < 0 || xs[k] >= width || ys[k] < 0 || ys[k] >= height) return PVS_ERR_POST_RANGE;
    if (x1 != x4 || x2 != x3 || y1 != y2 || y3 != y4 || y2 > y3 || x1 > x2) return PVS_ERR_POST_RANGE;

    // Always 64 across; along in proportion, at most 2048 (then across shrinks instead).
    const MO_INT64 bw = x2 - x1 + 1;
    const MO_INT64 bh = y3 - y2 + 1;
    const MO_INT64 box_across = vertical ? bw : bh;
    const MO_INT64 box_along = vertical ? bh : bw;
    MO_INT64 across = kAcross;
    MO_INT64 along = kAcross * box_along / box_across;
    MO_INT64 sc = box_across * PVS_SCALE_ONE / kAcross;
    if (along > PVS_LINE_MAX_ALONG) {
        along = PVS_LINE_MAX_ALONG;
        across = box_across * PVS_LINE_MAX_ALONG / box_along;
        sc = box_along * PVS_SCALE_ONE / PVS_LINE_MAX_ALONG;
    }
    if (sc == 0 || along < PVS_LINE_MIN || along > PVS_LINE_MAX_ALONG || across < PVS_LINE_MIN ||
        across > PVS_LINE_MAX_ACROSS) {
        *line_width = 0;
        *line_height = 0;
        *scale = static_cast<MO_INT32>(sc);
        return PVS_ERR_POST_RANGE;
    }
    const MO_INT32 w = static_cast<MO_INT32>(vertical ? across : along);
    const MO_INT32 h = static_cast<MO_INT32>(vertical ? along : across);
    pvs_scale_box(page, width, x1, y1, static_cast<MO_INT32>(bw), static_cast<MO_INT32>(bh), buffer, w, h, colour);
    *line_width = w;
    *line_height = h;
    *scale = static_cast<MO_INT32>(sc);
    return PVS_OK;
}

MO_INT32 pvs_post_part_ocr_init(PVS_HANDLE *p, MO_UINT8 *line_image, MO_INT32 x, MO_INT32 y, MO_INT32 line_width,
                                MO_INT32 line_height, MO_INT32 vertical, MO_INT32 colour, MO_INT32 scale)
{
    if (p == nullptr || line_image == nullptr) return PVS_ERR_POST_NULL;
    if (line_width <= 0 || line_height <= 0 || (vertical != 0 && vertical != 1) ||
        (colour != MO_COLOUR_DARK_ON_LIGHT && colour != MO_COLOUR_LIGHT_ON_DARK) || scale < 0)
        return PVS_ERR_POST_RANGE;
    const MO_INT32 along = vertical ? line_height : line_width;
    const MO_INT32 across = vertical ? line_width : line_height;
    if (along > PVS_LINE_MAX_ALONG || across > PVS_LINE_MAX_ACROSS) return PVS_ERR_POST_RANGE;
    if (pvs_mem_at(p, static_cast<MO_OFFSET>(line_image - pvs_mem_base(p)), static_cast<MO_UINT32>(along) * across) ==
            nullptr ||
        line_image < pvs_mem_base(p))
        return PVS_ERR_POST_RANGE;
    pvs_ocr_setup_line(p, line_image, x, y, line_width, line_height, vertical, colour, scale);
    p->line.char_limit = p->jobs.part_char_limit;
    p->no_image = 0;
    return PVS_OK;
}

MO_INT32 pvs_post_part_ocr_before(PVS_HANDLE *p, const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x,
                                  MO_INT32 y, MO_INT32 w, MO_INT32 h, MO_INT32 colour, MO_INT32 vertical)
{
    if (p == nullptr || page == nullptr) return PVS_ERR_POST_NULL;
    if (w < 1 || h < 1) return PVS_ERR_POST_RANGE;
    MO_UINT8 *line = nullptr;
    MO_INT32 rc = pvs_get_work_mem(p, &line);
    if (rc != PVS_OK) return rc;
    p->image.part_box[0] = x;
    p->image.part_box[1] = y;
    MO_INT32 lw = 0, lh = 0, sc = 0;
    rc = pvs_post_part_ocr_cutimage(page, width, height, colour, x, y, x + w - 1, y, x + w - 1, y + h - 1, x, y + h - 1,
                                    line, &lw, &lh, &sc, vertical);
    p->image.part_box[2] = lw;
    p->image.part_box[3] = lh;
    if (rc != PVS_OK) return rc;
    return pvs_post_part_ocr_init(p, line, x, y, lw, lh, vertical, colour, sc);
}

MO_INT32 pvs_post_ocr_divprocessing_divonly(PVS_HANDLE *p)
{
    if (p == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 rc = pvs_linerecog(p);
    if (rc < 0) {
        p->line.state = 0;
        return rc;
    }
    if (p->line.state != 0) return PVS_OK;
    p->line.state = 0;
    return rc == PVS_NOTICE_LONG_LINE || rc == PVS_NOTICE_SPACE_OVERFLOW ? PVS_OK : rc;
}

namespace {

// Widens a piece to 32 pixels and keeps it on the page.
void widen_piece(MO_INT32 *start, MO_INT32 *len, MO_INT32 limit)
{
    if (*len < PVS_PART_PAGE_MIN) *len = PVS_PART_PAGE_MIN;
    if (*len > limit) *len = limit;
    if (*start < 0) *start = 0;
    if (*start + *len > limit) *start = limit - *len;
}

// Line recognition of one piece; its characters are appended to the spare record.
MO_INT32 recognise_piece(PVS_HANDLE *p, const MO_UINT8 *page, MO_INT32 pw, MO_INT32 ph, MO_INT32 x, MO_INT32 y,
                         MO_INT32 w, MO_INT32 h, MO_INT32 percentage, MO_INT32 colour, MO_INT32 vertical,
                         MO_UINT8 *line)
{
    MO_UINT8 *stretched = static_cast<MO_UINT8 *>(pvs_mem_at(p, p->jobs.part_image, PVS_PART_IMAGE_MAX));
    if (stretched == nullptr) return PVS_ERR_POST_NULL;
    MO_INT32 rc = pvs_post_get_extract_image(page, pw, ph, &x, &y, &w, &h, 0, line);
    if (rc != PVS_OK) return rc;
    rc = pvs_post_stretch_image(line, &w, &h, percentage, stretched, vertical);
    if (rc != PVS_OK) return rc;
    MO_INT32 lw = 0, lh = 0, sc = 0;
    rc = pvs_post_part_ocr_cutimage(stretched, w, h, colour, 0, 0, w - 1, 0, w - 1, h - 1, 0, h - 1, line, &lw, &lh,
                                    &sc, vertical);
    if (rc != PVS_OK) return rc;
    rc = pvs_post_part_ocr_init(p, line, 0, 0, lw, lh, vertical, colour, sc);
    if (rc != PVS_OK) return rc;
    for (MO_INT32 step = 0; step < 100000 && p->line.state != 0; ++step) {
        rc = pvs_post_ocr_divprocessing_divonly(p);
        if (rc != PVS_OK) return rc;
    }
    PVS_STRING &spare = p->line.spare;
    const PVS_STRING &work = p->line.work;
    for (MO_INT32 k = 0; k < work.char_num && spare.char_num < PVS_CHARS; ++k)
        spare.ch[spare.char_num++] = work.ch[k];
    return PVS_OK;
}

}  // namespace

MO_INT32 pvs_post_result_part_ocr(PVS_HANDLE *p, PVS_STRING *string, MO_INT32 start, MO_INT32 count, MO_INT32 pieces,
                                  const MO_INT32 *percents, MO_INT32 percentage, MO_INT32 vertical)
{
    if (p == nullptr || string == nullptr || percents == nullptr) return PVS_ERR_POST_NULL;
    if (count < 1 || start < 0 || pieces < 1 || start + count > string->char_num || string->char_num > PVS_CHARS ||
        (vertical != 0 && vertical != 1))
        return PVS_ERR_POST_RANGE;
    const MO_INT32 s = string->scale;
    if (s <= 0) return PVS_ERR_POST_RANGE;
    const MO_UINT8 *page = static_cast<const MO_UINT8 *>(mo_ptr_get(&p->image.page));
    const MO_INT32 pw = p->image.page_width;
    const MO_INT32 ph = p->image.page_height;
    if (page == nullptr) return PVS_ERR_POST_NULL;
    p->line.spare.char_num = 0;
    const MO_INT32 saved_vertical = p->line.vertical;
    MO_UINT8 *line = nullptr;
    MO_INT32 rc = pvs_get_work_mem(p, &line);
    if (rc != PVS_OK) return rc;

    // The run in page pixels from the string's box origin.
    const PVS_CHAR *ch = string->ch;
    const MO_INT64 g = start == 0 ? 1 : static_cast<MO_INT64>(ch[start - 1].x + ch[start - 1].width - 1) * s / 1024 + 1;
    const MO_INT64 end = start + count == string->char_num ? (vertical ? string->box_height : string->box_width)
                                                           : static_cast<MO_INT64>(ch[start + count].x) * s / 1024;
    const MO_INT64 run = end - g - 1;
    if (run < 1) return PVS_ERR_POST_RANGE;

    MO_INT64 next = (vertical ? string->box_y : string->box_x) + g;
    for (MO_INT32 j = 0; j < pieces && rc == PVS_OK; ++j) {
        if (percents[j] < 1 || percents[j] > 100) {
            rc = PVS_ERR_POST_RANGE;
            break;
        }
        MO_INT32 a = static_cast<MO_INT32>(next);
        MO_INT32 len = static_cast<MO_INT32>(run * percents[j] / 100);
        next += len;
        MO_INT32 b = vertical ? string->box_x : string->box_y;
        MO_INT32 side = vertical ? string->box_width : string->box_height;
        widen_piece(&a, &len, vertical ? ph : pw);
        widen_piece(&b, &side, vertical ? pw : ph);
        const MO_INT32 d = stretch_step(percentage);
        if (d < 0) {
            rc = PVS_ERR_POST_RANGE;
            break;
        }
        const MO_INT64 grown = d == 0 ? len : len + (len + d - 1) / d;
        if (grown * side > PVS_PART_PIECE_MAX) continue;
        rc = vertical ? recognise_piece(p, page, pw, ph, b, a, side, len, percentage,
                                        string->colour == MO_COLOUR_LIGHT_ON_DARK ? MO_COLOUR_LIGHT_ON_DARK
                                                                                  : MO_COLOUR_DARK_ON_LIGHT,
                                        1, line)
                      : recognise_piece(p, page, pw, ph, a, b, len, side, percentage,
                                        string->colour == MO_COLOUR_LIGHT_ON_DARK ? MO_COLOUR_LIGHT_ON_DARK
                                                                                  : MO_COLOUR_DARK_ON_LIGHT,
                                        0, line);
    }
    if (rc == PVS_OK && p->line.spare.char_num > 0) {
        const MO_INT32 n = p->line.spare.char_num;
        const MO_INT32 tail = string->char_num - start - count;
        const MO_INT32 kept_tail = start + n + tail > PVS_CHARS ? PVS_CHARS - start - n : tail;
        const MO_INT32 placed = start + n > PVS_CHARS ? PVS_CHARS - start : n;
        if (kept_tail > 0)
            memmove(&string->ch[start + placed], &string->ch[start + count], sizeof(PVS_CHAR) * kept_tail);
        const MO_INT32 width = static_cast<MO_INT32>(run * 1024 / s / n);
        for (MO_INT32 k = 0; k < placed; ++k) {
            PVS_CHAR &c = string->ch[start + k];
            c = p->line.spare.ch[k];
            c.width = width;
            if (start + k > 0) c.x = string->ch[start + k - 1].x + string->ch[start + k - 1].width + 1;
        }
        string->char_num = start + placed + (kept_tail > 0 ? kept_tail : 0);
    }
    p->line.vertical = saved_vertical;
    return rc;
}
