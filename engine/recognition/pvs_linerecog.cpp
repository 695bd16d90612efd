// Line recognition driver: resumable stages from the line image to the characters
// of the working string, and the character loop.
#include "pvs_linerecog.h"

#include <cstring>

#include "pvs_binarize.h"
#include "pvs_thin_blots.h"
#include "pvs_error.h"
#include "pvs_line.h"
#include "pvs_ocr.h"

namespace {

constexpr int32_t kLineMissing = pvs_missing(PVS_M_LINE), kLineRange = pvs_range(PVS_M_LINE);
constexpr int32_t kBinMissing = pvs_missing(PVS_M_BIN), kBinRange = pvs_range(PVS_M_BIN);
constexpr uint16_t kStageMask = 0xFF00, kStepMask = 0x00FF;
// Class bits of the double-byte classes (kana, kanji).
constexpr uint32_t kWideClasses = 0xFFFF0000u;

// Card-test scratch in the first record area of the line work.
struct CardScratch {
    uint8_t col[2048];
    int16_t run_start[200], run_end[200], run_len[200];
    uint8_t row[64];
};
static_assert(sizeof(CardScratch) <= 284000 - 279040);

uint8_t* line_bin(PVS_HANDLE* p)
{
    return static_cast<uint8_t*>(pvs_mem_at(p, p->line.line_image, 2048 * 64));
}
uint8_t* line_grey(PVS_HANDLE* p)
{
    return static_cast<uint8_t*>(pvs_mem_at(p, p->line.plane1, 2048 * 64));
}

bool col_has_ink(const uint8_t* band, int W, int H, int c)
{
    for (int r = 0; r < H; ++r)
        if (band[r * W + c] == 0) return true;
    return false;
}

int32_t dic_info(PVS_HANDLE* p, PVS_DIC_INFO** info)
{
    *info = static_cast<PVS_DIC_INFO*>(pvs_mem_at(p, p->line.area2, sizeof(PVS_DIC_INFO)));
    return *info ? 0 : kLineMissing;
}

// Driver state of a new reading and the dictionary of the line.
int32_t begin_reading(PVS_HANDLE* p)
{
    PVS_LINE_STATE& lr = p->line.lr;
    PVS_RCOG_LINE& rl = p->line.rcog;
    lr.pass = 1;
    lr.result = 0;
    lr.pitch_flag = 0;
    lr.pitch = 0;
    lr.score_limit = 0;
    lr.italic = 0;
    lr.position = 0;
    lr.pass_done = 0;
    lr.second_ready = 0;
    rl.max_height = 0;
    rl.unusable = 1;
    std::memset(rl.stats, 0, sizeof rl.stats);
    rl.baseline.count = 0;
    PVS_DIC_INFO* info = nullptr;
    int32_t rc = dic_info(p, &info);
    if (rc != 0) return rc;
    info->lang_mask = p->preset.lang_mask;
    info->class_mask = p->line.vertical ? p->preset.class_vert : p->preset.class_mask;
    return pvs_dicread(static_cast<const uint8_t*>(mo_ptr_get(&p->preset.dic[0])), info, &rl.layout);
}

// A noisy horizontal line image of Latin cuts, of any scale, is read twice: once prepared as one
// drawn larger (its grey restored, its threshold tables narrowed), once as a line read at its own
// size. The source grey waits in the second half of the first plane, the first reading in the
// second half of the line-image buffer (such a line image fills less than half of either).
constexpr uint32_t kHalfPlane = PVS_LINE_MAX_ALONG * PVS_LINE_MAX_ACROSS / 2;
// Readings of a clean Latin line: the first, then (letters in pieces) one that keeps faint strokes.
constexpr int32_t kCleanFirst = 4;
constexpr int32_t kCleanFaint = 5;
constexpr uint32_t kDigitClass = 0x2u;
struct FirstReading {
    PVS_STRING work;
    uint8_t char_buf[PVS_CHARS][PVS_CHAR_BUF_BYTES];
    int32_t result, italic, band_top, max_height;
};
static_assert(sizeof(FirstReading) <= kHalfPlane);

uint8_t* saved_grey(PVS_HANDLE* p)
{
    return static_cast<uint8_t*>(pvs_mem_at(p, p->line.line_work + PVS_LW_SRCH_SCRATCH + kHalfPlane, kHalfPlane));
}
FirstReading* first_reading(PVS_HANDLE* p)
{
    return static_cast<FirstReading*>(
        pvs_mem_at(p, p->line.line_work + PVS_LW_LINE_IMAGE + kHalfPlane, sizeof(FirstReading)));
}

// Whether a horizontal Latin line may be read more than once (room for its grey and a reading).
bool may_read_again(PVS_HANDLE* p, int w, int h)
{
    const uint32_t option = p->preset.option;
    return p->line.vertical == 0 && (option & PVS_OPT_LATIN_CUTS) && !(option & PVS_OPT_ONE_READING) &&
           p->line.line_image == p->line.line_work + PVS_LW_LINE_IMAGE && static_cast<uint32_t>(w * h) <= kHalfPlane &&
           saved_grey(p) && first_reading(p);
}

bool reads_twice(PVS_HANDLE* p, const uint8_t* grey, int w, int h)
{
    return may_read_again(p, w, h) && pvs_bin_noisy(grey, w, h);
}

// A clean line read for letters (not for kanji and kana, not for digits alone) may be read a
// second time, from the binarisation that keeps faint strokes.
bool reads_clean_faint(PVS_HANDLE* p, int w, int h)
{
    const uint32_t classes = p->preset.class_mask;
    return (classes & kWideClasses) == 0 && (classes & ~kDigitClass) != 0 && may_read_again(p, w, h);
}

// Stage 256: dictionary, grey copy, quarter turn of a vertical line.
int32_t stage_start(PVS_HANDLE* p)
{
    PVS_LINE_STATE& lr = p->line.lr;
    const uint8_t* src = line_bin(p);
    uint8_t* grey = line_grey(p);
    if (!src || !grey) return kLineMissing;
    const int w = p->image.line_width, h = p->image.line_height;
    const int vertical = p->line.vertical;
    const bool ok = vertical ? (w >= 5 && w <= 64 && h >= 5 && h <= 2048) : (w >= 5 && w <= 2048 && h >= 5 && h <= 64);
    if (!ok) return kLineRange;
    lr.reread = 0;
    int32_t rc = begin_reading(p);
    if (rc != 0) return rc;
    if (!vertical) {
        std::memcpy(grey, src, static_cast<size_t>(w * h));
        lr.grey_w = w;
        lr.grey_h = h;
        if (reads_twice(p, grey, w, h)) {
            std::memcpy(saved_grey(p), grey, static_cast<size_t>(w * h));
            lr.reread = 1;
        } else if (reads_clean_faint(p, w, h)) {
            std::memcpy(saved_grey(p), grey, static_cast<size_t>(w * h));
            lr.reread = kCleanFirst;
        }
    } else {
        // A quarter turn counter-clockwise: new row k, column j = old row j, column w - 1 - k.
        for (int k = 0; k < w; ++k)
            for (int j = 0; j < h; ++j)
                grey[k * h + j] = src[j * w + (w - 1 - k)];
        lr.grey_w = h;
        lr.grey_h = w;
    }
    lr.bin_w = lr.grey_w;
    lr.bin_h = lr.grey_h;
    p->line.state = PVS_LS_BIN;
    return 0;
}

// The reading in the line's work kept aside, or put back.
void keep_aside(PVS_HANDLE* p, FirstReading* kept)
{
    const PVS_LINE_STATE& lr = p->line.lr;
    kept->work = p->line.work;
    std::memcpy(kept->char_buf, p->line.char_buf, sizeof kept->char_buf);
    kept->result = lr.result;
    kept->italic = lr.italic;
    kept->band_top = lr.band_top;
    kept->max_height = p->line.rcog.max_height;
}
void take_back(PVS_HANDLE* p, const FirstReading* kept)
{
    PVS_LINE_STATE& lr = p->line.lr;
    p->line.work = kept->work;
    std::memcpy(p->line.char_buf, kept->char_buf, sizeof kept->char_buf);
    lr.result = kept->result;
    lr.italic = kept->italic;
    lr.band_top = kept->band_top;
    p->line.rcog.max_height = kept->max_height;
}

// The line read once more from its source grey, as the reading `next` (2 or 3) of it.
int32_t read_again(PVS_HANDLE* p, const uint8_t* source, uint8_t* grey, int32_t next)
{
    PVS_LINE_STATE& lr = p->line.lr;
    const int32_t rc = begin_reading(p);
    if (rc != 0) return rc;
    std::memcpy(grey, source, static_cast<size_t>(lr.grey_w * lr.grey_h));
    p->image.store.count = 0;
    p->image.store.cursor = 0;
    lr.reread = next;
    p->line.state = PVS_LS_BIN;
    return 0;
}

// Stage 1536 of a line read twice: after the first reading it is kept aside and the line is
// binarised again as one read at its own size; after the second the reading of the lower mean
// first score stays (the first on a tie). When that one is junk, the line is read a third time
// from a binarisation that keeps faint strokes, which stays when it reads no junk and, if the junk
// held kanji or kana, holds some too (heavy strokes of a column read across run together there
// into blots read as small letters).
// A clean line of Latin letters whose reading shows letters in pieces once monospaced cells are
// joined is read again from that binarisation; the new reading stays only when it shows fewer
// pieces and scores better.
int32_t stage_reread(PVS_HANDLE* p)
{
    PVS_LINE_STATE& lr = p->line.lr;
    FirstReading* first = first_reading(p);
    const uint8_t* source = saved_grey(p);
    uint8_t* grey = line_grey(p);
    if (!first || !source || !grey) return kLineMissing;
    if (lr.reread >= kCleanFirst) {
        if (lr.reread == kCleanFirst && pvs_reading_broken(&p->line.work) > 0) {
            keep_aside(p, first);
            return read_again(p, source, grey, kCleanFaint);
        }
        if (lr.reread == kCleanFaint && (pvs_reading_broken(&p->line.work) >= pvs_reading_broken(&first->work) ||
                                         pvs_first_reading_stays(&first->work, &p->line.work)))
            take_back(p, first);
        lr.reread = 0;
        p->line.state = p->line.work.char_num > 0 ? PVS_LS_SPACE : 0;
        return 0;
    }
    if (lr.reread == 1) {
        keep_aside(p, first);
        return read_again(p, source, grey, 2);
    } else if (lr.reread == 2) {
        if (pvs_first_reading_stays(&first->work, &p->line.work)) take_back(p, first);
        if (pvs_reading_junk(&p->line.work)) {
            keep_aside(p, first);
            return read_again(p, source, grey, 3);
        }
    } else if (!pvs_reading_clear(&p->line.work) ||
               (pvs_reading_wide(&first->work) && !pvs_reading_wide(&p->line.work))) {
        take_back(p, first);
    }
    lr.reread = 0;
    p->line.state = p->line.work.char_num > 0 ? PVS_LS_BEFORE_SPACE : 0;
    return 0;
}

// Stage 768: edge runs, ink band, card test, italic choice, heights.
int32_t stage_prepare(PVS_HANDLE* p)
{
    PVS_LINE_STATE& lr = p->line.lr;
    PVS_STRING& s = p->line.work;
    uint8_t* bin = line_bin(p);
    if (!bin) return kBinMissing;
    const int W = lr.bin_w, H = lr.bin_h;
    if (W < 1 || W > 2048 || H < 1 || H > 64) return kBinRange;
    if (H > 32) pvs_remove_edge_runs(bin, W, H);
    int32_t top = 0, height = 0;
    int32_t rc = pvs_sideproj(&top, &height, bin, W, H);
    if (rc != 0) return rc;
    if (top < 0) {
        s.char_num = 0;
        p->line.state = 0;
        return 0;
    }
    lr.band_top = top;
    lr.band_w = W;
    lr.band_h = height;
    const uint8_t* band = bin + top * W;
    if (pvs_card_preset(p)) {
        CardScratch* scratch = static_cast<CardScratch*>(pvs_mem_at(p, p->line.area1, sizeof(CardScratch)));
        if (!scratch) return kLineMissing;
        int32_t aside = 0;
        rc = pvs_card_test(&aside, band, W, height, reinterpret_cast<uint8_t*>(scratch));
        if (rc != 0) return rc;
        if (aside) {
            s.char_num = 0;
            s.lang_mask = static_cast<uint16_t>(s.lang_mask | 0x1);
            PVS_CHAR& c = s.ch[0];
            c.cand_num = PVS_CANDIDATES;
            for (int k = 0; k < PVS_CANDIDATES; ++k) {
                pvs_char_set_code(&c, k, 0);
                pvs_char_set_score(&c, k, PVS_SCORE_NONE);
                c.attr[k] = 0;
            }
            p->line.state = 0;
            return 0;
        }
    }
    const uint32_t opt = p->preset.option;
    if (opt & PVS_OPT_NO_ITALIC) {
        lr.italic = 0;
    } else if (opt & PVS_OPT_ITALIC) {
        lr.italic = 1;
    } else {
        rc = pvs_italic(&lr.italic, band, W, height);
        if (rc != 0) return rc;
    }
    PVS_DIC_INFO* info = nullptr;
    rc = dic_info(p, &info);
    if (rc != 0) return rc;
    if (lr.italic) {
        info->class_mask = p->preset.class_italic;
    } else if (p->line.vertical == 0 && pvs_drawn_larger(s.scale)) {
        // A string drawn larger reads the small-print templates, when the dictionary holds them.
        info->class_mask = pvs_dic_small_print_mask(&info->header, info->class_mask);
    }
    PVS_RCOG_LINE& rl = p->line.rcog;
    rc = pvs_get_max_char_height(&rl.max_height, band, W, height);
    if (rc != 0) return rc;
    PVS_RCOG_CTX ctx;
    pvs_line_ctx(p, &ctx);
    rc = pvs_rcog_get_highline(&ctx, 1, &rl.line_h, &rl.second_h, &rl.top_t);
    if (rc != 0) return rc;
    p->line.state = PVS_LS_PASS1;
    return 0;
}

// Pitch statistics over the full-size characters of the first pass.
void pitch_statistics(PVS_HANDLE* p)
{
    PVS_LINE_STATE& lr = p->line.lr;
    const PVS_STRING& s = p->line.work;
    const int n = s.char_num;
    int32_t hist[128];
    std::memset(hist, 0, sizeof hist);
    int full = 0, entries = 0;
    for (int k = 0; k < n; ++k) {
        const PVS_CHAR& c = s.ch[k];
        if (c.cand_num <= 0 || !(c.attr[0] & PVS_ATTR_FULL_SIZE)) continue;
        ++full;
        if (c.cut_id == 0) {
            const int b = pvs_char_score(&c, 0) / 4;
            ++hist[b > 127 ? 127 : b];
            ++entries;
        }
    }
    if (entries == 0 || 2 * full < n) {
        lr.pitch_flag = 2;
    } else {
        const int middle = (entries + 1) / 2;
        int b = 0, seen = 0;
        for (; b < 128; ++b) {
            seen += hist[b];
            if (seen >= middle) break;
        }
        const int32_t limit = 4 * b >= 186 ? 260 : 4 * b + 50;
        int64_t widths = 0;
        int32_t count = 0;
        for (int k = 0; k < n; ++k) {
            const PVS_CHAR& c = s.ch[k];
            if (c.cand_num <= 0 || !(c.attr[0] & PVS_ATTR_FULL_SIZE) || pvs_char_score(&c, 0) > limit) continue;
            widths += c.width;
            ++count;
        }
        if (count == 0) {
            lr.pitch_flag = 2;
        } else {
            int32_t pitch = static_cast<int32_t>(widths / count) + 1;
            if (pitch > lr.band_w) pitch = lr.band_w;
            lr.pitch = pitch;
            lr.pitch_flag = 1;
        }
    }
    int32_t largest = 0;
    for (int k = 0; k < n; ++k) {
        const PVS_CHAR& c = s.ch[k];
        if (c.cand_num <= 0 || !(c.attr[0] & PVS_ATTR_FULL_SIZE) || c.width > lr.pitch + lr.pitch / 8) continue;
        const int32_t sc = pvs_char_score(&c, 0);
        if (sc > largest) largest = sc;
    }
    lr.score_limit = largest == 0 ? PVS_SCORE_LIMIT : 20 + largest;
}

// Entering stage 1280: single-pass settings or statistics, baselines and the second pass set-up.
int32_t second_setup(PVS_HANDLE* p)
{
    PVS_LINE_STATE& lr = p->line.lr;
    PVS_RCOG_LINE& rl = p->line.rcog;
    lr.second_ready = 1;
    lr.pass_done = 0;
    if (p->preset.option & PVS_OPT_SINGLE_PASS) {
        rl.unusable = 0;
        lr.pitch = rl.max_height < lr.band_w ? rl.max_height : lr.band_w;
        lr.pitch_flag = 1;
        lr.score_limit = PVS_SCORE_LIMIT;
        return 0;
    }
    pitch_statistics(p);
    rl.unusable = 1;
    if (p->line.vertical) return 0;
    int32_t rc = pvs_same_baseline(&rl.unusable, rl.stats, rl.baseline.offset, rl.baseline.x, &p->line.work);
    if (rc != 0) return rc;
    rl.baseline.count = p->line.work.char_num;
    if (rl.unusable != 0) return 0;
    lr.pass = 0;
    PVS_RCOG_CTX ctx;
    pvs_line_ctx(p, &ctx);
    rc = pvs_rcog_get_highline(&ctx, 0, &rl.line_h, &rl.second_h, &rl.top_t);
    if (rc != 0) return rc;
    // The second pass reports its own notice; hidden ink comes back.
    lr.result = 0;
    uint8_t* bin = line_bin(p);
    return pvs_paint_return(bin + lr.band_top * lr.band_w, lr.band_w, lr.band_h);
}

// One step of a pass stage; moves on when the pass has ended.
int32_t pass_step(PVS_HANDLE* p, int pass, uint16_t next)
{
    PVS_LINE_STATE& lr = p->line.lr;
    const int32_t rc = pvs_lrecog_core(p, pass);
    if (rc < 0) return rc;
    if (rc == PVS_NOTICE_LONG_LINE) lr.result = rc;
    if (lr.pass_done) {
        lr.pass_done = 0;
        p->line.state = p->line.work.char_num > 0 ? next : 0;
    }
    return 0;
}

// Slot boxes go from band rows to line-image rows when the line is done.
void to_line_rows(PVS_HANDLE* p)
{
    PVS_STRING& s = p->line.work;
    for (int k = 0; k < s.char_num && k < PVS_CHARS; ++k)
        s.ch[k].y += p->line.lr.band_top;
}

// Sum and count of the first scores of the slots that hold one.
void first_scores(const PVS_STRING* s, int64_t* sum, int64_t* count)
{
    *sum = 0;
    *count = 0;
    for (int k = 0; k < s->char_num && k < PVS_CHARS; ++k) {
        const PVS_CHAR& c = s->ch[k];
        const uint16_t sc = pvs_char_score(&c, 0);
        if (c.cand_num <= 0 || sc == PVS_SCORE_NONE) continue;
        *sum += sc;
        ++*count;
    }
}

}  // namespace

bool pvs_first_reading_stays(const PVS_STRING* first, const PVS_STRING* second)
{
    int64_t s1 = 0, n1 = 0, s2 = 0, n2 = 0;
    first_scores(first, &s1, &n1);
    first_scores(second, &s2, &n2);
    if (n2 == 0) return true;
    if (n1 == 0) return false;
    return s1 * n2 <= s2 * n1;
}

namespace {

// Characters read (spaces apart) and among them marks and one-stroke letters.
void junk_count(const PVS_STRING* s, int* read, int* junk)
{
    *read = 0;
    *junk = 0;
    for (int k = 0; k < s->char_num && k < PVS_CHARS; ++k) {
        const PVS_CHAR& c = s->ch[k];
        if (c.cand_num <= 0) continue;
        const uint16_t code = pvs_char_code(&c, 0);
        if (code == ' ') continue;
        ++*read;
        const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
        const bool digit = code >= '0' && code <= '9';
        if ((code < 0x80 && !letter && !digit) || code == 'l' || code == 'I' || code == 'i' || code == '1') ++*junk;
    }
}

// Letters, digits and odd marks: what surrounds a letter in pieces.
bool word_sign(uint16_t code)
{
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
           pvs_odd_mark(code);
}

}  // namespace

bool pvs_reading_junk(const PVS_STRING* s)
{
    int read = 0, junk = 0;
    junk_count(s, &read, &junk);
    return read >= PVS_JUNK_LEAST && 2 * junk > read;
}

bool pvs_reading_wide(const PVS_STRING* s)
{
    for (int k = 0; k < s->char_num && k < PVS_CHARS; ++k)
        if (s->ch[k].cand_num > 0 && pvs_char_code(&s->ch[k], 0) >= 0x100) return true;
    return false;
}

bool pvs_odd_mark(uint16_t code)
{
    switch (code) {
    case ':':
    case ';':
    case '[':
    case ']':
    case '{':
    case '}':
    case '\\':
    case '|':
    case '~':
    case '<':
    case '>':
    case '!':
    case '^':
    case '`':
        return true;
    default:
        return false;
    }
}

int pvs_reading_broken(const PVS_STRING* s)
{
    int pieces = 0;
    const int n = s->char_num < PVS_CHARS ? s->char_num : PVS_CHARS;
    for (int k = 0; k < n; ++k) {
        if (s->ch[k].cand_num <= 0) continue;
        const uint16_t code = pvs_char_code(&s->ch[k], 0);
        if (!pvs_odd_mark(code)) continue;
        const bool before = k > 0 && s->ch[k - 1].cand_num > 0 && word_sign(pvs_char_code(&s->ch[k - 1], 0));
        const bool after = k + 1 < n && s->ch[k + 1].cand_num > 0 && word_sign(pvs_char_code(&s->ch[k + 1], 0));
        if (before && after) ++pieces;
    }
    return pieces;
}

bool pvs_reading_clear(const PVS_STRING* s)
{
    int read = 0, junk = 0;
    junk_count(s, &read, &junk);
    return read >= PVS_JUNK_LEAST && 2 * junk <= read;
}

int32_t pvs_sideproj(int32_t* top, int32_t* height, const uint8_t* image, int W, int H)
{
    if (!top || !height || !image) return pvs_missing(PVS_M_SIDEPROJ);
    if (W < 5 || W > 2048 || H < 5 || H > 64) return pvs_range(PVS_M_SIDEPROJ);
    int first = -1, last = -1;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            if (image[r * W + c] == 0) {
                if (first < 0) first = r;
                last = r;
                break;
            }
    *top = first;
    *height = first < 0 ? 0 : last - first + 1;
    return 0;
}

int32_t pvs_italic(int32_t* flag, const uint8_t* band, int W, int H)
{
    if (!flag || !band) return pvs_missing(PVS_M_ITALIC);
    if (W < 5 || W > 2048 || H < 1 || H > 64) return pvs_range(PVS_M_ITALIC);
    *flag = 0;
    const int lean = (H - 1) / 6;
    uint32_t sum_u = 0, sum_s = 0, n_u = 0, n_s = 0;
    for (int x = 0; x + lean < W; ++x) {
        uint32_t u = 0, sl = 0;
        for (int r = 0; r < H; ++r)
            u += band[r * W + x] != 1;
        for (int k = 0; k < H; ++k)
            sl += band[(H - 1 - k) * W + x + k / 6] != 1;
        if (u) {
            sum_u += u * u;
            ++n_u;
        }
        if (sl) {
            sum_s += sl * sl;
            ++n_s;
        }
    }
    if (n_u > 0 && n_s > 0 && sum_s / n_s > sum_u / n_u) *flag = 1;
    return 0;
}

int32_t pvs_get_max_char_height(int32_t* height, const uint8_t* band, int W, int H)
{
    if (!height || !band) return kLineMissing;
    if (W < 5 || W > 2048 || H < 1 || H > 64) return kLineRange;
    const int w = (H + 1) / 2 * 2, s = (H + 1) / 2;
    int n = (W - 1) / s;
    if (n < 1) n = 1;
    int best = 0, prev_top = 0, prev_bottom = 0;
    bool prev_found = false;
    for (int i = 0; i < n; ++i) {
        const int x0 = i * s;
        int x1 = i == n - 1 ? W - 1 : x0 + w - 1;
        if (x1 > W - 1) x1 = W - 1;
        if (x0 > x1) break;
        auto row_ink = [&](int r) {
            for (int c = x0; c <= x1; ++c)
                if (band[r * W + c] == 0) return true;
            return false;
        };
        int top = prev_top;
        if (prev_found) {
            top = row_ink(0) ? 0 : prev_top;
        } else {
            for (int r = 0; r < H; ++r)
                if (row_ink(r)) {
                    top = r;
                    break;
                }
        }
        int bottom = -1;
        for (int r = H - 1; r >= 0; --r)
            if (row_ink(r)) {
                bottom = r;
                break;
            }
        prev_found = bottom >= 0;
        if (bottom < 0) bottom = prev_bottom;
        if (bottom - top + 1 > best) best = bottom - top + 1;
        prev_top = top;
        prev_bottom = bottom;
    }
    *height = best > 0 ? best : H;
    return 0;
}

int32_t pvs_remove_edge_runs(uint8_t* image, int W, int H)
{
    if (!image) return kLineMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64) return kLineRange;
    if (H <= 32) return 0;
    const int B = H / 4;
    for (int edge = 0; edge < 2; ++edge) {
        // edge 0 bottom, 1 top; depth d is row H - 1 - d or d.
        auto row_of = [&](int d) { return edge == 0 ? H - 1 - d : d; };
        auto run = [&](int c, int* g, int* e) {
            int d = 0;
            while (d < B && image[row_of(d) * W + c] != 0)
                ++d;
            if (d >= B) return false;
            *g = d;
            while (d + 1 < B && image[row_of(d + 1) * W + c] == 0)
                ++d;
            *e = d;
            return true;
        };
        int start = -1, max_end = 0, pg = 0, pe = 0;
        bool gap0 = false, full = false;
        auto flush = [&](int last) {
            if (start >= 0 && gap0 && !full)
                for (int c = start; c <= last; ++c)
                    for (int d = 0; d <= max_end; ++d)
                        image[row_of(d) * W + c] = 1;
            start = -1;
        };
        for (int c = 0; c <= W; ++c) {
            int g = 0, e = 0;
            const bool has = c < W && run(c, &g, &e);
            const bool joins = has && start >= 0 && g <= pe + 1 && pg <= e + 1;
            if (start >= 0 && !joins) flush(c - 1);
            if (!has) continue;
            if (start < 0) {
                start = c;
                max_end = e;
                gap0 = g == 0;
                full = e == B - 1;
            } else {
                if (e > max_end) max_end = e;
                gap0 = gap0 || g == 0;
                full = full || e == B - 1;
            }
            pg = g;
            pe = e;
        }
    }
    return 0;
}

int32_t pvs_card_test(int32_t* aside, const uint8_t* band, int W, int H, uint8_t* scratch_bytes)
{
    if (!aside || !band || !scratch_bytes) return kLineMissing;
    if (W < 1 || W > 2048 || H < 1 || H > 64) return kLineRange;
    CardScratch& sc = *reinterpret_cast<CardScratch*>(scratch_bytes);
    for (int c = 0; c < W; ++c) {
        int n = 0;
        for (int r = 0; r < H; ++r)
            n += band[r * W + c] == 0;
        sc.col[c] = static_cast<uint8_t>(n);
    }
    // Pixel counts are those of a 64-row band: a band of H rows scales them by H / 64.
    const int col_min = (2 * H + 63) / 64;
    int runs = 0;
    for (int c = 0; c < W && runs < 200;) {
        if (sc.col[c] < col_min) {
            ++c;
            continue;
        }
        int e = c;
        while (e < W && sc.col[e] >= col_min)
            ++e;
        if (e < W && e - c > 5) {
            sc.run_start[runs] = static_cast<int16_t>(c);
            sc.run_end[runs] = static_cast<int16_t>(e - 1);
            sc.run_len[runs] = static_cast<int16_t>(e - c);
            ++runs;
        }
        c = e;
    }
    *aside = 0;
    if (runs < 2) {
        *aside = 1;
        return 0;
    }
    int full = 0, not_full = 0, streak = 0;
    bool streak_mark = false;
    for (int i = 0; i < runs; ++i) {
        if (sc.run_len[i] < 0) continue;  // merged into the one before
        const int c0 = sc.run_start[i], c1 = sc.run_end[i];
        for (int r = 0; r < H; ++r) {
            int n = 0;
            for (int c = c0; c <= c1; ++c)
                n += band[r * W + c] == 0;
            sc.row[r] = static_cast<uint8_t>(n > 255 ? 255 : n);
        }
        int rr_start[32], rr_end[32], rr = 0;
        for (int r = 0; r < H && rr < 32;) {
            if (sc.row[r] == 0) {
                ++r;
                continue;
            }
            int e = r;
            while (e < H && sc.row[e] > 0)
                ++e;
            if (64 * (e - r) > 3 * H) {
                rr_start[rr] = r;
                rr_end[rr] = e - 1;
                ++rr;
            }
            r = e;
        }
        int64_t v = 100 * static_cast<int64_t>(sc.run_len[i]);
        if (rr >= 2 && i + 1 < runs && sc.run_len[i + 1] >= 0 && v < 70 * H) {
            const int span = sc.run_end[i + 1] - c0 + 1;
            const int first_len = rr_end[0] - rr_start[0] + 1, second_len = rr_end[1] - rr_start[1] + 1;
            if (100 * span < 150 * H && (rr != 2 || (64 * second_len > 9 * H && second_len <= 2 * first_len))) {
                sc.run_len[i + 1] = -1;
                v = 100 * static_cast<int64_t>(span);
            }
        }
        const int64_t s = rr > 0 ? rr_end[rr - 1] - rr_start[0] + 1 : 0;
        const bool is_full =
            (75 * s < v && v < 150 * s && 80 * H < 100 * s) || (70 * H < v && v < 130 * H && 100 * s < 40 * H);
        if (is_full) {
            ++full;
            streak = 0;
        } else {
            ++not_full;
            if (++streak >= 8) streak_mark = true;
        }
    }
    *aside = (full > not_full && !streak_mark) ? 1 : 0;
    return 0;
}

int32_t pvs_lrecog_core(PVS_HANDLE* p, int pass)
{
    if (!p) return kLineMissing;
    PVS_LINE_STATE& lr = p->line.lr;
    PVS_STRING& s = p->line.work;
    uint8_t* bin = line_bin(p);
    uint8_t* image = pvs_char_image(p);
    if (!bin || !image) return kLineMissing;
    const int W = lr.band_w, H = lr.band_h;
    const int32_t M = p->line.rcog.max_height;
    if (pass < 0 || pass > 1 || W < 5 || W > 2048 || H < 1 || H > 64 || lr.position < 0 || lr.position > W ||
        lr.pitch < 0 || lr.pitch > W || M <= 0)
        return kLineRange;
    uint8_t* band = bin + lr.band_top * W;
    const uint32_t opt = p->preset.option;
    const bool latin = (opt & PVS_OPT_LATIN_CUTS) != 0;
    const bool card_preset = pvs_card_preset(p);
    const int d = p->line.state & kStepMask;

    auto end_pass = [&](bool full) -> int32_t {
        const int32_t from = lr.position;
        lr.position = 0;
        p->line.state = static_cast<uint16_t>(p->line.state & kStageMask);
        lr.pass_done = 1;
        if (full) {
            int32_t ink = PVS_NONE;
            if (from < W) pvs_srch_left(&ink, band, W, from, 0, H - 1, W - from);
            if (ink != PVS_NONE) return PVS_NOTICE_LONG_LINE;
        }
        return 0;
    };

    if (d == 0) {
        lr.position = p->line.start_column;
        PVS_RCOG_CTX ctx;
        pvs_line_ctx(p, &ctx);
        // Every pass starts with no last box; the first pass of the store option also empties the store.
        pvs_rcog_pass_start(&ctx, pass == 1 && latin ? 1 : 0);
        p->image.store.cursor = 0;
        if (lr.position < 0 || lr.position > W) lr.position = 0;
    }
    if (d > 99) return end_pass(true);

    const int32_t q_h = H / 4, budget_h = 2 * H + 1;
    int32_t chosen = PVS_CUT_NONE;
    for (int attempt = 0; attempt <= W + 1 && chosen == PVS_CUT_NONE; ++attempt) {
        for (int k = 0; k < PVS_CUT_RESULTS; ++k) {
            PVS_CHAR& c = lr.cut[k];
            const int32_t buf = c.buf;
            std::memset(&c, 0, sizeof c);
            c.buf = buf;
            c.reserved = -1;
            c.cut_id = PVS_CUT_NONE;
            lr.verdict[k] = PVS_V_REJECT;
        }
        int32_t start = PVS_NONE;
        int32_t rc = lr.position < W ? pvs_srch_left(&start, band, W, lr.position, 0, H - 1, W - lr.position) : 0;
        if (rc != 0) return rc;
        if (start == PVS_NONE) return end_pass(false);

        int32_t q = q_h, budget = budget_h;
        if (lr.pitch_flag == 1) {
            q = lr.pitch / 4;
            budget = lr.pitch + lr.pitch / 4 + 1;
            if (budget_h < budget) {
                q = q_h;
                budget = budget_h;
            }
        }
        const int32_t left_cols = W - start;
        const int32_t span = budget < left_cols ? budget : left_cols;
        const bool line_end = left_cols <= budget;

        // Ink runs joined into the character.
        const int32_t small = M * 5 / 16;
        auto run_height = [&](int a, int b) {
            int32_t t = 0, u = 0;
            pvs_srch_top(&t, band, W, H, 0, a, b);
            pvs_srch_bottom(&u, band, W, H, H - 1, a, b);
            return t == PVS_NONE ? 0 : u - t + 1;
        };
        int32_t r = 0;
        rc = pvs_srch_right(&r, band, W, start, 0, H - 1, span);
        if (rc != 0) return rc;
        int32_t last_left = start, last_right = 0;
        bool at_gap = false, inside = false;
        if (r == PVS_NONE) {
            last_right = start + span - 1;
            inside = true;
        } else {
            last_right = r;
            at_gap = true;
            for (int runs = 1; runs < 5; ++runs) {
                const int32_t rest = start + span - (last_right + 1);
                if (rest <= 0) break;
                int32_t nx = 0;
                rc = pvs_srch_left(&nx, band, W, last_right + 1, 0, H - 1, rest);
                if (rc != 0) return rc;
                if (nx == PVS_NONE) break;
                int32_t r2 = 0;
                rc = pvs_srch_right(&r2, band, W, nx, 0, H - 1, start + span - nx);
                if (rc != 0) return rc;
                const int32_t new_right = r2 == PVS_NONE ? start + span - 1 : r2;
                if (nx - (last_right + 1) > q &&
                    (run_height(last_left, last_right) < small || run_height(nx, new_right) < small))
                    break;
                last_left = nx;
                last_right = new_right;
                if (r2 == PVS_NONE) {
                    at_gap = false;
                    inside = true;
                    break;
                }
            }
        }
        const int32_t est = last_right - start + 1;
        int32_t endmark = at_gap || line_end ? 1 : 0;
        if (inside && !line_end) {
            const int32_t after = start + span;
            endmark = (after >= W || !col_has_ink(band, W, H, after)) ? 1 : 0;
        }

        // Strategies.
        auto reject_score = [&](int k) { pvs_char_set_score(&lr.cut[k], 0, PVS_SCORE_NONE); };
        int32_t v = PVS_V_REJECT;
        rc = latin ? pvs_allprojection(p, &v, image, band, W, H, start, pass, est, endmark)
                   : pvs_allprojection_jp(p, &v, band, W, H, start, pass, est, endmark);
        // On the card presets a first run narrower than half the line's height taken at once may be a
        // stroke of a kana or kanji of separate strokes (the left stroke of ル): the box over further
        // runs still replaces it when it reads as a full-size character with a lower score.
        const bool narrow_run = v == PVS_V_ACCEPT && 2 * lr.cut[0].width < M;
        if (rc == 0 && latin && (v == PVS_V_KEEP || v == PVS_V_REJECT || narrow_run) && card_preset &&
            !p->line.vertical)
            rc = pvs_allprojection_joined(p, &v, band, W, H, start, pass, est, endmark);
        if (rc != 0) return rc;
        lr.verdict[0] = v;
        if (v == PVS_V_END) return end_pass(false);
        if (v == PVS_V_REJECT) reject_score(0);
        // A Latin box read as m may be a touching pair: it meets the other cuts too, and so do one
        // kept only for its doubtful score (w and a full stop) and one taken with a score near it (t
        // and e read as H); a narrower cut of any is taken only when it and its rest read better than
        // the whole. A Japanese box read as the ditto mark meets them too, and the selection may split it.
        const bool pair_check = latin && ((v == PVS_V_ACCEPT && pvs_latin_pair_like(&lr.cut[0])) ||
                                          pvs_latin_pair_doubtful(&lr.cut[0], v) ||
                                          pvs_latin_whole_doubtful(&lr.cut[0], v, lr.pitch_flag, lr.score_limit));
        if (v == PVS_V_ACCEPT && !pair_check && (latin || !pvs_jp_pair_like(&lr.cut[0]))) {
            chosen = 0;
            break;
        }
        int32_t italic_next = 0;
        rc = pvs_divprojection(p, &v, image, band, W, H, start, lr.edges, &italic_next, pass);
        if (rc != 0) return rc;
        if (v == PVS_V_END && pair_check) v = PVS_V_REJECT;
        lr.verdict[1] = v;
        if (v == PVS_V_END) return end_pass(false);
        if (v == PVS_V_REJECT) reject_score(1);
        if (v == PVS_V_ACCEPT && latin && !pair_check && pvs_latin_take_at_once(lr.cut, lr.verdict, 1)) {
            chosen = 1;
            break;
        }
        reject_score(2);
        const int32_t slant_limit = lr.italic ? lr.cut[1].italic_end : 0;
        rc = pvs_forceprojection(p, &v, image, band, W, H, start, slant_limit > 0 ? slant_limit : 0, pass, est);
        if (rc != 0) return rc;
        if (v == PVS_V_END && pair_check) v = PVS_V_REJECT;
        lr.verdict[3] = v;
        if (v == PVS_V_END) return end_pass(false);
        if (v == PVS_V_REJECT) reject_score(3);
        if (pair_check) {
            rc = pvs_choose_split(p, &chosen, band, W, H, 0, pass);
            if (rc != 0) return rc;
            break;
        }
        if (v == PVS_V_ACCEPT && latin && pvs_latin_take_at_once(lr.cut, lr.verdict, 3)) {
            chosen = 3;
            break;
        }
        if (!latin) {
            rc = pvs_selcutid_jp(&chosen, lr.cut, lr.verdict, p->line.vertical);
            if (rc == 0 && (chosen == 0 || chosen == 3) && pvs_jp_pair_like(&lr.cut[chosen]))
                rc = pvs_choose_split(p, &chosen, band, W, H, chosen, pass);
            if (rc != 0) return rc;
        }
        if (chosen == PVS_CUT_NONE) {
            rc = pvs_selcutid(&chosen, lr.cut);
            if (rc != 0) return rc;
        }
        if (chosen == PVS_CUT_NONE) {
            lr.position = start;
            int32_t end = 0;
            rc = pvs_movestart(&lr.position, W, H, band, lr.italic, &end);
            if (rc != 0) return rc;
            if (end) return end_pass(false);
        }
    }
    if (chosen == PVS_CUT_NONE) return end_pass(false);

    int32_t next = 0, rc = 0;
    // A narrow piece of a kanji whose parts stand apart: the square over it may read better. Inside a
    // run of letters and digits (after one read as such) it is not tried.
    const bool in_latin_run = d > 0 && s.ch[d - 1].cand_num > 0 && pvs_char_code(&s.ch[d - 1], 0) < 0x100;
    if (!latin && !in_latin_run) {
        rc = pvs_jp_join_square(p, &chosen, band, W, H, pass);
        if (rc != 0) return rc;
    }
    // Touching Latin signs read as one double-byte sign inside a run of letters: tried cut in two.
    // Not in a single reading (the trainer's calibration), whose boxes stay as the cuts found them.
    if ((!latin || card_preset) && !(opt & PVS_OPT_ONE_READING)) {
        rc = pvs_jp_split_in_latin_run(p, &chosen, band, W, H, pass, s.ch, d);
        if (rc != 0) return rc;
    }
    const PVS_CHAR& cut = lr.cut[chosen];
    if (chosen == 1) {
        rc = pvs_kerncutout(&next, band, W, H, lr.edges, lr.italic);
    } else if (chosen == 3) {
        rc = pvs_forcecutout(&next, band, W, H, cut.italic_end, &cut, lr.italic);
    } else {
        next = cut.x + cut.width;
    }
    if (rc != 0) return rc;
    PVS_CHAR& slot = s.ch[d];
    const int32_t buf = slot.buf;
    slot = cut;
    slot.buf = buf;
    slot.cut_id = chosen;
    if (p->line.vertical == 0 && !pvs_dotted_bar(&slot, band, W, H)) pvs_dot_above_bar(&slot, band, W, H);
    if (buf >= 0 && buf < PVS_CHARS) {
        uint8_t* dst = p->line.char_buf[buf];
        std::memset(dst, 0, PVS_CHAR_BUF_BYTES);
        if (chosen == 1) std::memcpy(dst, lr.edges, sizeof lr.edges);
    }
    s.ref_height = M;
    s.char_num = d + 1;
    lr.position = next > lr.position ? next : lr.position;
    if (lr.position > W) lr.position = W;
    p->line.state = static_cast<uint16_t>((p->line.state & kStageMask) | ((d + 1) & kStepMask));
    if (p->line.char_limit != 0 && d + 1 >= p->line.char_limit) return end_pass(false);
    if (d + 1 > 99) return end_pass(true);
    return 0;
}

int32_t pvs_linerecog(PVS_HANDLE* p)
{
    if (!p || p->line.line_image == 0) return kLineMissing;
    PVS_LINE_STATE& lr = p->line.lr;
    const uint16_t state = p->line.state;
    const uint16_t stage = state & kStageMask;
    int32_t rc = 0;
    switch (stage) {
    case PVS_LS_START:
        rc = stage_start(p);
        break;
    case PVS_LS_BIN: {
        uint8_t* bin = line_bin(p);
        uint8_t* grey = line_grey(p);
        if (!bin || !grey) return kBinMissing;
        const int keep = (p->preset.option & PVS_OPT_LATIN_CUTS) ? PVS_SPECK_KEEP_LATIN : PVS_SPECK_KEEP;
        // A line read twice is binarised first as one drawn larger, then as one read at its own size.
        // A noisy line (a photograph's) is restored first at any scale, unless cut as Latin (small Latin
        // letters lose more to the smoothing than the blur costs them) or read once for the calibration.
        const int32_t scale = lr.reread == 2 ? PVS_SCALE_ONE : p->line.work.scale;
        if (lr.reread == 3 || lr.reread == kCleanFaint) {
            rc = pvs_bin_faint(grey, lr.grey_w, lr.grey_h, bin, &lr.gain, keep, pvs_kernels_for(p->kernel_level),
                               lr.reread == kCleanFaint ? PVS_BIN_CLEAN_DEVIATION : 0);
            if (rc == 0) p->line.state = PVS_LS_BIN;
        } else {
            const bool restore = keep != PVS_SPECK_KEEP_LATIN && !(p->preset.option & PVS_OPT_ONE_READING);
            // A noisy column (a photograph's, its strokes light) loses the noise its windows took for ink.
            const bool column_noise = restore && p->line.vertical && (p->line.state & kStepMask) == 1 &&
                                      pvs_bin_noisy(grey, lr.grey_w, lr.grey_h);
            rc = pvs_binarize(grey, lr.grey_w, lr.grey_h, bin, &lr.gain, &p->line.state, keep, scale, lr.reread == 1,
                              pvs_kernels_for(p->kernel_level), restore);
            if (rc == 0 && column_noise) pvs_bin_clear_paper_noise(grey, lr.grey_w * lr.grey_h, bin);
        }
        // A noisy line read twice for Latin letters alone loses the blots that lie apart from its
        // strokes (kanji and kana keep their thin marks).
        if (rc == 0 && lr.reread != 0 && lr.reread < kCleanFirst && (p->preset.class_mask & kWideClasses) == 0 &&
            (p->line.state & kStepMask) == 0) {
            int32_t cleared = 0;
            rc = pvs_bin_drop_thin_blots(bin, lr.grey_w, lr.grey_h, &cleared);
        }
        if (rc == 0 && (p->line.state & kStepMask) == 0) p->line.state = PVS_LS_PREP;
        break;
    }
    case PVS_LS_PREP:
        rc = stage_prepare(p);
        break;
    case PVS_LS_PASS1:
        if (p->preset.option & PVS_OPT_SINGLE_PASS) {
            p->line.state = PVS_LS_PASS2;
            break;
        }
        rc = pass_step(p, 1, PVS_LS_PASS2);
        break;
    case PVS_LS_PASS2:
        if (!lr.second_ready) {
            rc = second_setup(p);
            if (rc != 0) break;
        }
        if (p->line.rcog.unusable != 0) {
            lr.second_ready = 0;
            p->line.state = p->line.work.char_num > 0 ? PVS_LS_AFTER_PASS2 : 0;
            break;
        }
        rc = pass_step(p, lr.pass, PVS_LS_AFTER_PASS2);
        if (p->line.state != PVS_LS_PASS2 && (p->line.state & kStageMask) != PVS_LS_PASS2) lr.second_ready = 0;
        break;
    case PVS_LS_AFTER_PASS2:
        if ((lr.reread != 0 && lr.reread < kCleanFirst) || (lr.reread == kCleanFaint && p->line.work.char_num == 0)) {
            rc = stage_reread(p);
            break;
        }
        p->line.state = PVS_LS_BEFORE_SPACE;
        break;
    case PVS_LS_BEFORE_SPACE:
        // Upright Latin lines: letters in pieces within a monospaced cell joined, stem letters by their
        // drawing, before spaces move the slots.
        if (!p->line.vertical && !lr.italic && (p->preset.option & PVS_OPT_LATIN_CUTS) && !pvs_card_preset(p)) {
            const uint8_t* bin = line_bin(p);
            if (!bin) return kBinMissing;
            const uint8_t* band = bin + lr.band_top * lr.band_w;
            rc = pvs_join_cells(p, band, lr.band_w, lr.band_h);
            if (rc == 0) rc = pvs_corr_stems(band, lr.band_w, lr.band_h, &p->line.work);
        }
        if (rc == 0) p->line.state = PVS_LS_SPACE;
        if (rc == 0 && lr.reread >= kCleanFirst) rc = stage_reread(p);
        break;
    case PVS_LS_SPACE:
        // Letters in pieces joined once the line's reading is chosen (the pieces decide whether a
        // clean line is read again), not in a single reading (the trainer's calibration).
        if (!p->line.vertical && !lr.italic && (p->preset.option & PVS_OPT_LATIN_CUTS) && !pvs_card_preset(p) &&
            !(p->preset.option & PVS_OPT_ONE_READING)) {
            const uint8_t* bin = line_bin(p);
            if (!bin) return kBinMissing;
            // A clean line's source grey (kept for its faint reading) gives back the hairlines.
            const uint8_t* source = reads_clean_faint(p, lr.grey_w, lr.grey_h) ? saved_grey(p) : nullptr;
            if (source && pvs_bin_noisy(source, lr.grey_w, lr.grey_h)) source = nullptr;
            const int faint =
                source ? pvs_bin_faint_threshold(source, lr.grey_w * lr.grey_h, PVS_BIN_CLEAN_DEVIATION) : 0;
            rc = pvs_join_broken_figures(p, bin + lr.band_top * lr.band_w, lr.band_w, lr.band_h);
            if (rc == 0)
                rc = pvs_join_broken(p, bin + lr.band_top * lr.band_w, lr.band_w, lr.band_h,
                                     source ? source + lr.band_top * lr.grey_w : nullptr, faint);
            // Bars by their feet once broken strokes are joined, only on a clean line (a photograph's
            // strokes lose and gain feet).
            if (rc == 0 && source)
                rc = pvs_corr_bar_feet(bin + lr.band_top * lr.band_w, lr.band_w, lr.band_h, &p->line.work);
        }
        if (rc == 0 && (p->preset.option & PVS_OPT_SPACES) && p->line.work.char_num > 1) {
            rc = pvs_insertspace(&p->line.work, lr.italic, p->line.char_buf);
            if (rc > 0) {
                if (lr.result == 0) lr.result = rc;
                rc = 0;
            }
        }
        if (rc == 0) p->line.state = PVS_LS_AFTER_SPACE;
        break;
    case PVS_LS_AFTER_SPACE:
        rc = pvs_expand_ligatures(&p->line.work, p->line.char_buf);
        if (rc > 0) {
            if (lr.result == 0) lr.result = rc;
            rc = 0;
        }
        if (rc == 0) p->line.state = PVS_LS_CORR;
        break;
    case PVS_LS_CORR:
        rc = pvs_corr_custom(p);
        if (rc == 0) {
            to_line_rows(p);
            p->line.state = 0;
            return lr.result;
        }
        break;
    default:
        return lr.result;
    }
    if (rc < 0) return rc;
    // A second reading that ends early still meets the choice.
    if (p->line.state == 0 && lr.reread >= 2 && lr.reread != kCleanFirst) p->line.state = PVS_LS_AFTER_PASS2;
    if (p->line.state == 0) return lr.result;
    return 0;
}
