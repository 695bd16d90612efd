// Recognition lists, line cut, string set-up and the recognition step of the pvs_ layer.
#include "pvs_ocr.h"

#include <string.h>

#include "mo_handle.h"
#include "pvs_error.h"
#include "recognition/pvs_linerecog.h"

namespace {

constexpr MO_INT32 kOne = 1024;  // 10-bit fixed point

MO_OFFSET offset_of(PVS_HANDLE *p, const MO_UINT8 *q)
{
    return static_cast<MO_OFFSET>(q - pvs_mem_base(p));
}

bool in_memory(PVS_HANDLE *p, const MO_UINT8 *q, MO_UINT64 bytes)
{
    const MO_UINT8 *base = pvs_mem_base(p);
    return q >= base && static_cast<MO_UINT64>(q - base) + bytes <= p->preset.mem_size;
}

// One source sample of the bilinear scaling: first index, second index and weight of the second.
struct Sample {
    MO_INT32 first;
    MO_INT32 second;
    MO_INT64 weight;
};

Sample sample(MO_INT32 i, MO_INT32 out_len, MO_INT32 box_len)
{
    if (out_len == 1) return {0, box_len > 1 ? 1 : 0, 0};
    const MO_INT64 d = static_cast<MO_INT64>(i) * (box_len - 1);
    const MO_INT64 e = d / (out_len - 1);
    MO_INT64 f = d * kOne / (out_len - 1) - e * kOne;
    if (f > kOne) f = kOne;
    const MO_INT32 next = e + 1 < box_len - 1 ? static_cast<MO_INT32>(e + 1) : box_len - 1;
    return {static_cast<MO_INT32>(e), next, f};
}

// Line size for a box (across x along the string): either the full height T across (30 for a box
// less than 26 across, at most 64) or the full 2048 along. Returns the scale, page pixels per line
// pixel x 1024.
MO_INT64 line_size(MO_INT64 box_across, MO_INT64 box_along, MO_INT32 vertical, MO_INT64 *across, MO_INT64 *along)
{
    // A small string is drawn larger (binarisation joins fewer letters, the classifier reads them
    // as it reads larger print); boxes too small for a line image stay as they are.
    const bool small = box_across < PVS_SMALL_BELOW && box_across >= PVS_LINE_MIN && box_along >= PVS_LINE_MIN;
    const MO_INT64 t = small ? PVS_SMALL_ACROSS : box_across <= 63 ? box_across : PVS_LINE_MAX_ACROSS;
    const MO_INT64 along_at_t = t * box_along / box_across;
    const MO_INT64 across_at_full = box_across * PVS_LINE_MAX_ALONG / box_along;
    const bool keep_t = vertical ? !(across_at_full < t && along_at_t > PVS_LINE_MAX_ALONG)
                                 : along_at_t < PVS_LINE_MAX_ALONG && across_at_full > t;
    if (keep_t) {
        *across = t;
        *along = along_at_t;
        return box_across * box_along * kOne / (t * box_along);
    }
    *across = across_at_full;
    *along = PVS_LINE_MAX_ALONG;
    return box_along * kOne / PVS_LINE_MAX_ALONG;
}

}  // namespace

void pvs_scale_box(const MO_UINT8 *page, MO_INT32 width, MO_INT32 x1, MO_INT32 y1, MO_INT32 bw, MO_INT32 bh,
                   MO_UINT8 *line, MO_INT32 w, MO_INT32 h, MO_INT32 colour)
{
    // The column samples are the same for every row: taken once per block of columns. Every
    // weight is at most kOne, so a pixel's sum stays below 2^28.
    constexpr MO_INT32 kBlock = 512;
    struct Column {
        MO_INT32 first, second, w_first, w_second;
    };
    Column cols[kBlock];
    for (MO_INT32 j0 = 0; j0 < w; j0 += kBlock) {
        const MO_INT32 n = w - j0 < kBlock ? w - j0 : kBlock;
        for (MO_INT32 j = 0; j < n; ++j) {
            const Sample sx = sample(j0 + j, w, bw);
            cols[j] = {sx.first, sx.second, static_cast<MO_INT32>(kOne - sx.weight), static_cast<MO_INT32>(sx.weight)};
        }
        for (MO_INT32 i = 0; i < h; ++i) {
            const Sample sy = sample(i, h, bh);
            const MO_UINT8 *upper = page + static_cast<MO_INT64>(y1 + sy.first) * width + x1;
            const MO_UINT8 *lower = page + static_cast<MO_INT64>(y1 + sy.second) * width + x1;
            const MO_INT32 wu = static_cast<MO_INT32>(kOne - sy.weight), wl = static_cast<MO_INT32>(sy.weight);
            MO_UINT8 *out = line + i * w + j0;
            for (MO_INT32 j = 0; j < n; ++j) {
                const Column &c = cols[j];
                const MO_INT32 v = (c.w_second * (wu * upper[c.second] + wl * lower[c.second]) +
                                    c.w_first * (wu * upper[c.first] + wl * lower[c.first])) >>
                                   20;
                out[j] = static_cast<MO_UINT8>(v > 255 ? 255 : v);
            }
        }
    }
    // Line recognition always sees dark text on a light ground.
    if (colour != MO_COLOUR_DARK_ON_LIGHT)
        for (MO_INT32 k = 0; k < w * h; ++k)
            line[k] = static_cast<MO_UINT8>(255 - line[k]);
}

PVS_STRING *pvs_find_raw(PVS_HANDLE *p, MO_INT32 string_index)
{
    PVS_STRING *raw = pvs_raw_list(p);
    if (raw == nullptr || string_index < 0) return nullptr;
    for (MO_INT32 k = 0; k < PVS_LIST_STRINGS; ++k)
        if (raw[k].string_index == string_index) return &raw[k];
    return nullptr;
}

MO_INT32 pvs_ocr_all_init(PVS_HANDLE *p, MO_UINT8 *area, MO_INT32 revision_flag)
{
    if (p == nullptr || area == nullptr) return PVS_ERR_CORE_NULL;
    if (!in_memory(p, area, static_cast<MO_UINT64>(PVS_LISTS_BYTES) + PVS_LINE_WORK_MIN)) return PVS_ERR_CORE_RANGE;

    // raw list, post list, part image, part area, 6 part strings, 4 trial areas, rotation record, line work
    MO_OFFSET at = offset_of(p, area);
    p->line.raw_list = at;
    at += PVS_LIST_STRINGS * sizeof(PVS_STRING);
    p->line.post_list = at;
    at += PVS_LIST_STRINGS * sizeof(PVS_STRING);
    p->jobs.part_image = at;
    at += PVS_PART_IMAGE_BYTES;
    p->jobs.part_area = at;
    at += PVS_PART_AREA_BYTES;
    for (MO_OFFSET &s : p->jobs.part_str) {
        s = at;
        at += sizeof(PVS_STRING);
    }
    for (MO_OFFSET &t : p->jobs.trial) {
        t = at;
        at += PVS_TRIAL_BYTES;
    }
    p->jobs.rotation_record = at;
    at += PVS_ROTATION_RECORD_BYTES;
    p->line.line_work = at;

    p->image.store.count = 0;
    p->image.store.cursor = 0;

    PVS_STRING *raw = pvs_raw_list(p);
    PVS_STRING *post = pvs_post_list(p);
    for (MO_INT32 k = 0; k < PVS_LIST_STRINGS; ++k) {
        pvs_string_reset(&raw[k]);
        pvs_string_reset(&post[k]);
    }

    memset(&p->keyword, 0, sizeof p->keyword);
    memset(pvs_mem_at(p, p->jobs.rotation_record, PVS_ROTATION_RECORD_BYTES), 0, 4 * sizeof(MO_INT32));
    p->jobs.orient_second = 0;
    p->jobs.chardir_state = 0;
    p->jobs.rotation_state = 0;
    p->jobs.vcard_state = 0;
    p->jobs.pick_count = 0;
    p->jobs.pick_no = 0;
    p->jobs.chardir_picks = 0;
    p->line.work_carved = 0;
    // A new page has no string set up yet.
    p->line.string_set = 0;
    p->line.state = 0;
    p->revision = revision_flag;
    return PVS_OK;
}

MO_INT32 pvs_get_work_mem(PVS_HANDLE *p, MO_UINT8 **line_image)
{
    if (p == nullptr || line_image == nullptr) return PVS_ERR_CORE_NULL;
    if (p->line.line_work == 0) return PVS_ERR_CORE_NO_AREA;
    if (!p->line.work_carved) {
        const MO_OFFSET l = p->line.line_work;
        p->line.plane1 = l;
        p->line.line_image = l + PVS_LW_LINE_IMAGE;
        p->line.plane2 = l + PVS_LW_PLANE2;
        p->line.area1 = l + PVS_LW_AREA1;
        p->line.area2 = l + PVS_LW_AREA2;
        p->line.area3 = l + PVS_LW_AREA3;
        memset(p->line.work_words, 0, sizeof p->line.work_words);
        p->line.work_carved = 1;
    }
    MO_UINT8 *img =
        static_cast<MO_UINT8 *>(pvs_mem_at(p, p->line.line_image, PVS_LINE_MAX_ALONG * PVS_LINE_MAX_ACROSS));
    if (img == nullptr) return PVS_ERR_CORE_NO_AREA;
    *line_image = img;
    return PVS_OK;
}

MO_INT32 pvs_ocr_cutimage(const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 colour, MO_INT32 x1,
                          MO_INT32 y1, MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4, MO_INT32 y4,
                          MO_UINT8 *line, MO_INT32 *line_width, MO_INT32 *line_height, MO_INT32 *scale,
                          MO_INT32 vertical, MO_INT32 *mark)
{
    if (page == nullptr || line == nullptr || line_width == nullptr || line_height == nullptr || scale == nullptr ||
        mark == nullptr)
        return PVS_ERR_CORE_NULL;
    if (width < MO_PAGE_MIN || width > MO_PAGE_MAX || height < MO_PAGE_MIN || height > MO_PAGE_MAX)
        return PVS_ERR_CORE_RANGE;
    const MO_INT32 xs[4] = {x1, x2, x3, x4};
    const MO_INT32 ys[4] = {y1, y2, y3, y4};
    for (MO_INT32 k = 0; k < 4; ++k)
        if (xs[k] < 0 || xs[k] >= width || ys[k] < 0 || ys[k] >= height) return PVS_ERR_CORE_RANGE;
    if (x1 != x4 || x2 != x3 || y1 != y2 || y3 != y4 || y2 > y3 || x1 > x2) return PVS_ERR_CORE_RANGE;
    if (vertical != 0 && vertical != 1) return PVS_ERR_CORE_RANGE;
    *mark = -1;

    const MO_INT64 bw = x2 - x1 + 1;
    const MO_INT64 bh = y3 - y2 + 1;
    MO_INT64 across = 0;
    MO_INT64 along = 0;
    const MO_INT64 sc = line_size(vertical ? bw : bh, vertical ? bh : bw, vertical, &across, &along);
    const MO_INT64 ow = vertical ? across : along;
    const MO_INT64 oh = vertical ? along : across;
    *line_width = static_cast<MO_INT32>(ow);
    *line_height = static_cast<MO_INT32>(oh);
    *scale = static_cast<MO_INT32>(sc);
    if (sc == 0 || along < PVS_LINE_MIN || along > PVS_LINE_MAX_ALONG || across < PVS_LINE_MIN ||
        across > PVS_LINE_MAX_ACROSS)
        return PVS_OK;
    *mark = 0;

    const MO_INT32 w = static_cast<MO_INT32>(ow);
    const MO_INT32 h = static_cast<MO_INT32>(oh);
    if (ow == bw && oh == bh) {
        for (MO_INT32 i = 0; i < h; ++i)
            memcpy(line + i * w, page + static_cast<MO_INT64>(y1 + i) * width + x1, w);
        // Line recognition always sees dark text on a light ground.
        if (colour != MO_COLOUR_DARK_ON_LIGHT)
            for (MO_INT32 k = 0; k < w * h; ++k)
                line[k] = static_cast<MO_UINT8>(255 - line[k]);
    } else {
        pvs_scale_box(page, width, x1, y1, static_cast<MO_INT32>(bw), static_cast<MO_INT32>(bh), line, w, h, colour);
    }
    return PVS_OK;
}

void pvs_ocr_setup_line(PVS_HANDLE *p, MO_UINT8 *line, MO_INT32 x1, MO_INT32 y1, MO_INT32 line_width,
                        MO_INT32 line_height, MO_INT32 vertical, MO_INT32 colour, MO_INT32 scale)
{
    PVS_LINE_GROUP &ln = p->line;
    PVS_IMAGE_GROUP &im = p->image;
    ln.string_set = 1;
    im.store.count = 0;
    im.store.cursor = 0;
    memset(&im.last_box, 0, sizeof im.last_box);
    memset(ln.counters, 0, sizeof ln.counters);
    ln.start_column = 0;
    ln.line_image = offset_of(p, line);
    im.line_width = line_width;
    im.line_height = line_height;
    im.line_bytes = line_width * line_height;

    PVS_STRING &s = ln.work;
    memset(s.ch, 0, sizeof s.ch);
    for (MO_INT32 k = 0; k < PVS_CHARS; ++k) {
        s.ch[k].buf = k;
        s.ch[k].reserved = -1;
        s.ch[k].cut_id = PVS_CUT_NONE;
    }
    s.char_num = 0;
    s.lang_id = 0;
    s.lang_mask = p->preset.lang_mask;
    s.category = 0;
    s.ref_height = 0;
    s.colour = colour;
    s.length = vertical ? line_height : line_width;
    s.string_index = 0;
    s.scale = scale;
    s.sep_no = -1;
    s.split_pos = 0;
    s.keyword_len = 0;
    s.box_x = x1;
    s.box_y = y1;
    // Truncated; rounded for a small string drawn larger, which would otherwise lose the box's last
    // page pixel.
    const MO_INT64 half = pvs_drawn_larger(scale) ? kOne / 2 : 0;
    s.box_width = static_cast<MO_INT32>((static_cast<MO_INT64>(line_width) * scale + half) / kOne);
    s.box_height = static_cast<MO_INT32>((static_cast<MO_INT64>(line_height) * scale + half) / kOne);

    MO_UINT32 opt = p->preset.option_preset & ~PVS_OPT_DIRECTION_MASK;
    opt |= vertical ? PVS_OPT_VERTICAL : PVS_OPT_HORIZONTAL;
    p->preset.option_preset = opt;
    p->preset.option = opt;
    ln.vertical = vertical;
    p->preset.word_ffff = (opt & PVS_OPT_THIRD_DIC) ? 0xffffu : 0u;
    ln.per_string = 0;
    p->jobs.vcard_word = 0;
    ln.state = PVS_LINE_STATE_START;
}

MO_INT32 pvs_ocr_init(PVS_HANDLE *p, const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_UINT8 *line, MO_INT32 x1,
                      MO_INT32 y1, MO_INT32 line_width, MO_INT32 line_height, MO_INT32 string_index, MO_INT32 vertical,
                      MO_INT32 colour, MO_INT32 scale, MO_INT32 mark)
{
    if (p == nullptr || page == nullptr || line == nullptr) return PVS_ERR_CORE_NULL;
    if (line_width < 0 || line_height < 0 || width < MO_PAGE_MIN || width > MO_PAGE_MAX || height < MO_PAGE_MIN ||
        height > MO_PAGE_MAX || x1 < 0 || x1 > MO_PAGE_MAX || y1 < 0 || y1 > MO_PAGE_MAX || string_index < 0 ||
        (vertical != 0 && vertical != 1) || (colour != MO_COLOUR_DARK_ON_LIGHT && colour != MO_COLOUR_LIGHT_ON_DARK) ||
        scale < 0 || (mark != 0 && mark != -1))
        return PVS_ERR_CORE_RANGE;
    // Only a line that will be read must fit the line-image bounds; an empty one is stored as it is.
    const MO_INT32 along = vertical ? line_height : line_width;
    const MO_INT32 across = vertical ? line_width : line_height;
    if (mark == 0 && (along < 1 || across < 1 || along > PVS_LINE_MAX_ALONG || across > PVS_LINE_MAX_ACROSS))
        return PVS_ERR_CORE_RANGE;
    if (!in_memory(p, line, PVS_LINE_MAX_ALONG * PVS_LINE_MAX_ACROSS)) return PVS_ERR_CORE_RANGE;

    pvs_ocr_setup_line(p, line, x1, y1, line_width, line_height, vertical, colour, scale);
    mo_ptr_set(&p->image.page, page);
    p->image.page_width = width;
    p->image.page_height = height;
    p->image.page_bytes = width * height;
    p->line.work.lang_id = p->preset.lang_id;
    p->line.work.string_index = string_index;
    p->line.char_limit = 0;
    p->no_image = mark;
    return PVS_OK;
}

MO_INT32 pvs_ocr_store(PVS_HANDLE *p, MO_INT32 result)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    // The record of the same string, else the first free one.
    PVS_STRING *slot = pvs_find_raw(p, p->line.work.string_index);
    PVS_STRING *raw = pvs_raw_list(p);
    for (MO_INT32 k = 0; raw != nullptr && slot == nullptr && k < PVS_LIST_STRINGS; ++k)
        if (raw[k].string_index == -1) slot = &raw[k];
    p->line.state = 0;
    if (slot == nullptr) return PVS_ERR_CORE_NO_SLOT;
    memcpy(slot, &p->line.work, sizeof(PVS_STRING));
    if (result == PVS_NOTICE_LONG_LINE || result == PVS_NOTICE_SPACE_OVERFLOW) return PVS_OK;
    return result;
}

MO_INT32 pvs_ocr_divprocessing(PVS_HANDLE *p)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    if (p->no_image != 0 && p->no_image != -1) return PVS_ERR_CORE_RANGE;
    MO_INT32 rc = PVS_OK;
    if (p->no_image == -1) {
        p->line.work.char_num = 0;
    } else {
        rc = pvs_linerecog(p);
        if (rc < 0) {
            p->line.state = 0;
            return rc;
        }
        if (p->line.state != 0) return PVS_OK;
    }
    return pvs_ocr_store(p, rc);
}

MO_INT32 pvs_ocr_get_status(PVS_HANDLE *p, MO_UINT16 *state)
{
    if (p == nullptr || state == nullptr) return PVS_ERR_CORE_NULL;
    *state = p->line.state;
    return PVS_OK;
}

MO_INT32 pvs_get_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 string_index)
{
    if (p == nullptr || count == nullptr) return PVS_ERR_CORE_NULL;
    if (string_index < 0) return PVS_ERR_CORE_RANGE;
    if (pvs_raw_list(p) == nullptr) return PVS_ERR_CORE_NO_AREA;
    const PVS_STRING *s = pvs_find_raw(p, string_index);
    *count = s == nullptr ? 0 : s->char_num;
    return PVS_OK;
}

MO_INT32 pvs_get_candidate_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 string_index, MO_INT32 char_index)
{
    if (p == nullptr || count == nullptr) return PVS_ERR_CORE_NULL;
    if (string_index < 0 || string_index >= PVS_LIST_STRINGS || char_index < 0 || char_index >= PVS_CHARS)
        return PVS_ERR_CORE_RANGE;
    if (pvs_raw_list(p) == nullptr) return PVS_ERR_CORE_NO_AREA;
    const PVS_STRING *s = pvs_find_raw(p, string_index);
    if (s == nullptr) {
        *count = 0;
        return PVS_OK;
    }
    if (char_index >= s->char_num) return PVS_ERR_CORE_RANGE;
    *count = s->ch[char_index].cand_num;
    return PVS_OK;
}

MO_INT32 pvs_get_char(PVS_HANDLE *p, MO_UINT8 *code, MO_INT32 string_index, MO_INT32 char_index,
                      MO_INT32 candidate_index)
{
    if (code == nullptr) return PVS_ERR_CORE_NULL;
    MO_INT32 cands = 0;
    const MO_INT32 rc = pvs_get_candidate_num(p, &cands, string_index, char_index);
    if (rc != PVS_OK) return rc;
    if (candidate_index < 0 || candidate_index >= PVS_CANDIDATES) return PVS_ERR_CORE_RANGE;
    const PVS_STRING *s = pvs_find_raw(p, string_index);
    if (s == nullptr) {
        code[0] = 0;
        code[1] = 0;
        return PVS_OK;
    }
    if (candidate_index >= cands) return PVS_ERR_CORE_RANGE;
    code[0] = s->ch[char_index].code[candidate_index][0];
    code[1] = s->ch[char_index].code[candidate_index][1];
    return PVS_OK;
}
