// Line recognition internals: ink searches, trims, character images, ink hiding,
// cutting strategies, cut selection, baselines, spaces and line corrections.
// Band: width W, height H, one byte a pixel: 0 ink, 1 background, 2 ink hidden by a cut.
#pragma once

#include <cstdint>

#include "pvs_handle.h"
#include "pvs_rcog.h"

// Engine error code 0x8000KKMM of a kind and a line-recognition module.
constexpr int32_t pvs_err(uint32_t kind, uint32_t module)
{
    return static_cast<int32_t>(0x80000000u | (kind << 8) | module);
}
// Modules of line recognition.
constexpr uint32_t PVS_M_LINE = 0x10, PVS_M_SIDEPROJ = 0x13, PVS_M_ITALIC = 0x14, PVS_M_ALLPROJ = 0x15,
                   PVS_M_DIV = 0x16, PVS_M_FORCE = 0x18, PVS_M_MOVE = 0x19, PVS_M_BASELINE = 0x1A, PVS_M_SPACE = 0x1B,
                   PVS_M_CORR = 0x1D, PVS_M_SRCH = 0x21, PVS_M_TRIM = 0x22, PVS_M_IMAGE = 0x23, PVS_M_PAINT = 0x24,
                   PVS_M_SELECT = 0x25, PVS_M_HIGHLINE = 0x34, PVS_M_ALLPROJ_JP = 0x41, PVS_M_BIN = 0x90;
// Missing-pointer error of a module.
constexpr int32_t pvs_missing(uint32_t module)
{
    return pvs_err(0x21, module);
}
// Out-of-range error of a module.
constexpr int32_t pvs_range(uint32_t module)
{
    return pvs_err(0x22, module);
}

// Verdicts of a cutting strategy.
constexpr int32_t PVS_V_ACCEPT = 0, PVS_V_END = 1, PVS_V_REJECT = 2, PVS_V_KEEP = 3;
// No column or row found; no score.
constexpr int32_t PVS_NONE = -1;
constexpr uint16_t PVS_SCORE_NONE = 0xFFFF;
// Score a box must stay under while the line has set no limit of its own.
constexpr int32_t PVS_SCORE_LIMIT = 185;

// Option bits read by line recognition.
constexpr uint32_t PVS_OPT_NO_ITALIC = 0x1, PVS_OPT_ITALIC = 0x2, PVS_OPT_LATIN_CUTS = 0x10, PVS_OPT_SPACES = 0x1000;
// The trainer's calibration measures the base cut search: each line is read once, binarised plain
// as at its own size (a noisy line of Latin cuts is not read twice, a noisy page line not restored).
constexpr uint32_t PVS_OPT_ONE_READING = 0x20000000u;

// Attribute bit of a full-size character's template.
constexpr uint16_t PVS_ATTR_FULL_SIZE = 0x0100;

// Line stages (high byte of the step state).
constexpr uint16_t PVS_LS_START = 256, PVS_LS_BIN = 512, PVS_LS_PREP = 768, PVS_LS_PASS1 = 1024, PVS_LS_PASS2 = 1280,
                   PVS_LS_AFTER_PASS2 = 1536, PVS_LS_BEFORE_SPACE = 1792, PVS_LS_SPACE = 2048,
                   PVS_LS_AFTER_SPACE = 2304, PVS_LS_CORR = 2560;

// Character-image buffer: the plane between the line image and the record areas.
constexpr uint32_t PVS_CHAR_IMAGE_BYTES = 279040 - 262144;
// The character-image buffer of the line work, or NULL before it is carved.
inline uint8_t* pvs_char_image(PVS_HANDLE* p)
{
    return static_cast<uint8_t*>(pvs_mem_at(p, p->line.plane2, PVS_CHAR_IMAGE_BYTES));
}

// The line's score limit, or the default while it has none.
inline int32_t pvs_line_score_limit(const PVS_HANDLE* p)
{
    return p->line.lr.score_limit > 0 ? p->line.lr.score_limit : PVS_SCORE_LIMIT;
}

// The card presets: Latin cuts over lines of kanji, kana, digits and letters.
inline bool pvs_card_preset(const PVS_HANDLE* p)
{
    return p->preset.lang_id == PVS_LANG_ID_JAPANESE_CARD || p->preset.lang_id == PVS_LANG_ID_CHINESE_CARD;
}

// A box in band pixels: left column, top row, width, height.
struct PVS_BOX {
    int32_t x, y, w, h;
};

// The box that holds two characters' boxes, from the left edge of a (the first of the two).
inline PVS_BOX pvs_pair_box(const PVS_CHAR& a, const PVS_CHAR& b)
{
    const int32_t right = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
    const int32_t top = a.y < b.y ? a.y : b.y;
    const int32_t bottom = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
    return PVS_BOX{a.x, top, right - a.x, bottom - top};
}

// Ink searches; results are a column or row, or PVS_NONE.
// First inked column (rows top..bottom) from x rightwards within count columns into *out.
int32_t pvs_srch_left(int32_t* out, const uint8_t* band, int W, int x, int top, int bottom, int count);
// Last column of the ink run that starts at x, within count columns.
int32_t pvs_srch_right(int32_t* out, const uint8_t* band, int W, int x, int top, int bottom, int count);
// First inked row from r downwards over columns left..right.
int32_t pvs_srch_top(int32_t* out, const uint8_t* band, int W, int H, int r, int left, int right);
// First inked row from r upwards over columns left..right.
int32_t pvs_srch_bottom(int32_t* out, const uint8_t* band, int W, int H, int r, int left, int right);
// pvs_srch_left along slanted columns (one column left every four rows down).
int32_t pvs_srch_left_italic(int32_t* out, const uint8_t* band, int W, int H, int x, int count);
// pvs_srch_right along slanted columns.
int32_t pvs_srch_right_italic(int32_t* out, const uint8_t* band, int W, int H, int x, int count);
// pvs_srch_top over the columns from left up to the row edges.
int32_t pvs_srch_top_kern(int32_t* out, const uint8_t* band, int W, int H, int r, int left, const uint16_t* edges);
// pvs_srch_bottom over the columns from left up to the row edges.
int32_t pvs_srch_bottom_kern(int32_t* out, const uint8_t* band, int W, int H, int r, int left, const uint16_t* edges);
// First inked column from x leftwards within count columns.
int32_t pvs_srch_right_rev(int32_t* out, const uint8_t* band, int W, int x, int top, int bottom, int count);

// Trims of a box over columns left..right (or left..edge-1 with row edges); rows top..bottom.
// Moves *top down to the first inked row of the box (line trim).
int32_t pvs_trim_line_top(const uint8_t* band, int W, int left, int right, int32_t* top, int bottom);
// Moves *bottom up to the last inked row of the box (line trim).
int32_t pvs_trim_line_bottom(const uint8_t* band, int W, int left, int right, int top, int32_t* bottom);
// Character trim of the top row.
int32_t pvs_trim_char_top(const uint8_t* band, int W, int left, int right, int32_t* top, int bottom);
// Character trim of the bottom row.
int32_t pvs_trim_char_bottom(const uint8_t* band, int W, int left, int right, int top, int32_t* bottom);
// The trims over the columns from left up to the row edges.
int32_t pvs_trim_line_top_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int32_t* top, int bottom);
// Line trim of the bottom row, up to the row edges.
int32_t pvs_trim_line_bottom_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int top,
                                  int32_t* bottom);
// Character trim of the top row, up to the row edges.
int32_t pvs_trim_char_top_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int32_t* top, int bottom);
// Character trim of the bottom row, up to the row edges.
int32_t pvs_trim_char_bottom_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int top,
                                  int32_t* bottom);

// Character images: 0 ink, 1 background, box.w x box.h bytes.
// Copies the box of the band into image (box.w x box.h; hidden ink as background).
int32_t pvs_get_image(uint8_t* image, int W, const uint8_t* band, const PVS_BOX* box);
// The same, only the columns up to the row edges.
int32_t pvs_get_image_kern(uint8_t* image, int W, const uint8_t* band, const PVS_BOX* box, const uint16_t* edges);
// The same between the slanted columns left and right.
int32_t pvs_get_image_italic(uint8_t* image, int W, const uint8_t* band, const PVS_BOX* box, int left, int right);

// Ink hiding.
// Hides the ink (2) from the leftmost row edge to each row's edge; *next that leftmost edge.
int32_t pvs_paint_kern(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges);
// The same on an italic line.
int32_t pvs_paint_italic_kern(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges);
// Hides the ink left of the slanted column through x; *next the next start.
int32_t pvs_paint_italic(int32_t* next, uint8_t* band, int W, int H, int x);
// Turns every hidden pixel (2) back into ink.
int32_t pvs_paint_return(uint8_t* band, int W, int H);

// Classification of a character image into a cut result, with the line's context.
// Fills a classification context from the handle.
void pvs_line_ctx(PVS_HANDLE* p, PVS_RCOG_CTX* ctx);
// Classifies a character image with the line's context into slot (pass 1 or 0). 0 or an error.
int32_t pvs_line_classify(PVS_HANDLE* p, PVS_CHAR* slot, const uint8_t* image, const PVS_BOX* box, int pass,
                          bool free_offset = false);

// Line and character trims of a box over columns left..right (or the row edges), rows *top..*bottom.
int32_t pvs_trim_box(PVS_HANDLE* p, const uint8_t* band, int W, int H, int left, int right, const uint16_t* edges,
                     int32_t* top, int32_t* bottom);

// Strategies and choices.
// Whole projection from column x: the box of the next ink run, classified into cut result 0 and
// judged into *verdict (PVS_V_*). 0 or an error.
int32_t pvs_allprojection(PVS_HANDLE* p, int32_t* verdict, uint8_t* image, uint8_t* band, int W, int H, int x, int pass,
                          int est, int endmark);
// The Japanese whole projection (the runs that make one full-size character taken together).
int32_t pvs_allprojection_jp(PVS_HANDLE* p, int32_t* verdict, uint8_t* band, int W, int H, int x, int pass, int est,
                             int endmark);
// Card presets (Latin cuts over lines of kanji, kana, digits and letters): when the first ink run's
// box was not taken at once, the boxes that also hold the next runs of the character (as the
// Japanese whole projection makes them) are read; the first in the Japanese order that passes
// pvs_check_allcut as a full-size character with a lower first score than the first run's box
// replaces it in cut result 0 and is accepted, so that a kanji of two parts side by side such as
// a left-right pair with a gap between them is read whole rather than as its parts.
int32_t pvs_allprojection_joined(PVS_HANDLE* p, int32_t* verdict, uint8_t* band, int W, int H, int x, int pass, int est,
                                 int endmark);
// Verdict on a classified whole-projection box (score against score_limit, pitch when usable).
int32_t pvs_check_allcut(int32_t* verdict, const PVS_CHAR* slot, int pitch_flag, int32_t score_limit);
// The Latin whole projection: as pvs_check_allcut, and a box read with a first score of
// PVS_LATIN_WHOLE_DOUBT or more is kept for the selection rather than taken at once, so that a
// kerned or touching pair (r and a full stop read as n) meets the division and forced cuts.
constexpr int32_t PVS_LATIN_WHOLE_DOUBT = 150;
// Verdict of the Latin whole projection (see above).
int32_t pvs_check_allcut_latin(int32_t* verdict, const PVS_CHAR* slot, int pitch_flag, int32_t score_limit);
// The cut result of lowest first score into *chosen (PVS_CUT_NONE when none read).
int32_t pvs_selcutid(int32_t* chosen, const PVS_CHAR* cuts);
// Latin lines: an accepted division or forced cut (k 1 or 3) is taken at once unless the whole
// projection was kept for the selection with a lower first score.
bool pvs_latin_take_at_once(const PVS_CHAR* cuts, const int32_t* verdicts, int k);
// Latin lines: a whole projection read as m with a good score may still hold a touching pair (r and
// o, or r and n). Such a box also meets the division and forced cut, and a piece is chosen only
// when it and what it leaves of the box both read better than the whole (pvs_choose_split with
// w 0; chosen 0 keeps the whole).
bool pvs_latin_pair_like(const PVS_CHAR* whole);
// Latin lines: a whole box kept for the selection only for its doubtful score
// (PVS_LATIN_WHOLE_DOUBT) meets the other cuts the same way.
bool pvs_latin_whole_doubtful(const PVS_CHAR* whole, int32_t verdict, int pitch_flag, int32_t score_limit);
// The first score of what cut result k (1 or 3) leaves of cut result w (0 or 3), read as one box;
// and the choice of k when it and its rest both read better than w (chosen w keeps it). On upright
// Latin lines a whole box of doubtful score also meets forced boxes ending at the columns between
// the forced cut and the next stem (past the stems too while none reads better, when the whole is
// at least a quarter wider than high: pvs_latin_side_by_side); one whose piece and rest read as
// letters or digits better than the other choices replaces cut result 3.
// First score of the rest of w without k, read as one box, into *score. 0 or an error.
int32_t pvs_rest_score(PVS_HANDLE* p, int32_t* score, const uint8_t* band, int W, int H, int w, int k, int pass);
// The choice of k over w as above into *chosen. 0 or an error.
int32_t pvs_choose_split(PVS_HANDLE* p, int32_t* chosen, const uint8_t* band, int W, int H, int w, int pass);
// A whole box at least a quarter wider than high.
bool pvs_latin_side_by_side(const PVS_CHAR* whole);
// Upright Latin lines: a piece read as c or o whose rest reads as a bar (l, 1, I, |, i, ! or ])
// at most an eighth taller than the piece is the bowl and stem of a single-storey a; the split
// choice (whole box 0) and the widened forced boxes do not take it.
bool pvs_latin_bowl_and_bar(const PVS_CHAR* piece, const PVS_CHAR* rest);
// A bar: l, 1, I, |, i, ! or ].
bool pvs_latin_bar(uint16_t code);
// A box read as a bar (l, 1, I or |) drawn as a dotted stem (pvs_stem_shape) is an i: i becomes
// its first candidate (pvs_put_first). True when the box changed.
bool pvs_dotted_bar(PVS_CHAR* box, const uint8_t* band, int W, int H);
// Whether a dot stands over the box's stem in the band above its top (the box trims a small dot
// apart from a wide letter off): empty rows, then a blob over the stem no larger than two stems
// and half the stem's height, then nothing up to the band's top.
bool pvs_bar_dot_above(const uint8_t* band, int W, int H, const PVS_CHAR* box);
// A box read as a bar (1 or |) or a letter with a dot above it (pvs_bar_dot_above) is an i, or j
// when the candidates rank j first: it becomes the first candidate. True when the box changed.
bool pvs_dot_above_bar(PVS_CHAR* box, const uint8_t* band, int W, int H);
// The letter a dotted stem read as c stands for: i or j as c's later candidates rank them, i when
// they hold neither.
uint16_t pvs_dotted_letter(const PVS_CHAR* c);
// Upright Latin lines: a box read with a first score of PVS_LATIN_PAIR_DOUBT or more (and below
// PVS_LATIN_WHOLE_DOUBT, so taken at once) may hold a narrow letter and the start of the next (t and
// e read as H, i and n as b). A forced box so read gives way to the narrower box of a later cut point
// for which pvs_latin_piece_better holds, or to the wider box of a later cut point read as
// pvs_latin_sure_letter (the half of a w read as v), the one read best when there are several; when
// none does, to a box ending between a narrower one's end and the next stem (pvs_latin_piece_to_stem).
// *better when the piece and what it leaves of the whole, read as one box (the classifier's last
// box and store stay as they were), pass pvs_latin_pair_reads_better: both read as letters or
// digits, not a bowl and bar, each with a first score below the whole's (a joined r and e read as
// n), and pvs_latin_bar_stem. A whole projection so read (pvs_latin_pair_doubtful, not an m) meets
// the division and forced cuts, and pvs_choose_split takes a piece only when it and its rest pass
// pvs_latin_pair_reads_better and pvs_latin_bar_stem and their first scores sum below the whole's,
// the lowest sum of the two when both cuts do.
constexpr int32_t PVS_LATIN_PAIR_DOUBT = 120;
// A whole projection read (not as m) with a first score from PVS_LATIN_PAIR_DOUBT and taken at once.
bool pvs_latin_pair_doubtful(const PVS_CHAR* whole, int32_t verdict);
// *better as above for piece of whole. 0 or an error.
int32_t pvs_latin_piece_better(PVS_HANDLE* p, bool* better, const uint8_t* band, int W, int H, const PVS_CHAR* whole,
                               const PVS_CHAR* piece, int pass);
// Piece and rest both letters or digits, not a bowl and bar, each below the whole's first score.
bool pvs_latin_pair_reads_better(const PVS_CHAR* whole, const PVS_CHAR* piece, const PVS_CHAR* rest);
// Upright Latin lines: of the pieces of *whole from column x0 to each column from `from` up to the
// next stem (a column inked over half the whole's height), before the whole's last column, those
// passing pvs_latin_piece_better; the one read best, when below *score, goes to *piece and its first
// score to *score (the classifier's last box and store stay as they were).
int32_t pvs_latin_piece_to_stem(PVS_HANDLE* p, PVS_CHAR* piece, int32_t* score, const uint8_t* band, int W, int H,
                                const PVS_CHAR* whole, int x0, int from, int pass);
// A box of the band read as a bar holds a column whose unbroken ink covers half the box's height or
// more (the halves of an S read as I and i hold none); a box read otherwise passes.
bool pvs_latin_bar_stem(const uint8_t* band, int W, int H, const PVS_CHAR* box);
// A letter or digit read with a first score below PVS_LATIN_PAIR_DOUBT.
bool pvs_latin_sure_letter(const PVS_CHAR* box);
// Japanese lines: a box read as the ditto mark with a first score of PVS_DITTO_DOUBT or more may be
// two slashes side by side (the "//" of a web address). A whole projection read so is not taken at
// once, and when the selection chooses such a box (whole or forced), the division or forced cut
// inside it is taken as pvs_choose_split finds. Ditto marks of the training faces read at most
// 141, their slash pairs at least 162; the bound sits a little nearer the marks, which cards hardly
// ever hold.
constexpr uint16_t PVS_CODE_DITTO = 0x8156;
// First score from which a ditto mark may be two slashes.
constexpr int32_t PVS_DITTO_DOUBT = 150;
// A box read as the ditto mark with a first score of PVS_DITTO_DOUBT or more.
bool pvs_jp_pair_like(const PVS_CHAR* box);
// Japanese lines: a kanji whose parts stand apart may be cut into a narrow piece read as a letter,
// digit, mark or kanji part and a rest. When the chosen cut is narrower than half the line's square
// (its pitch, else the highest character) and not read as kana, the box over it and the ink runs
// after it that end within one square and an eighth is read as well; it replaces the cut when it
// reads as kana or kanji with a first score no worse than the worse of the piece and the rest it
// leaves. *chosen becomes 0 (the joined box in cut result 0) or stays.
int32_t pvs_jp_join_square(PVS_HANDLE* p, int32_t* chosen, const uint8_t* band, int W, int H, int pass);
// Horizontal Japanese and card lines: a box read as a double-byte sign after two Latin letters or
// address marks (/ . @ - : _) of the n read before it, and wider than the letter before it, may be
// two touching Latin signs in a heavy weight (/r read as one sign, co as another). Its columns are
// tried as the end of a left piece; when the piece and the rest both read as Latin letters or
// marks, the worse of the two better than the whole, the best such piece replaces the cut in cut
// result 0 and *chosen becomes 0; else nothing changes.
int32_t pvs_jp_split_in_latin_run(PVS_HANDLE* p, int32_t* chosen, const uint8_t* band, int W, int H, int pass,
                                  const PVS_CHAR* read, int n);
// Japanese choice among the cut results. Where the shapes leave it to the verdicts, an accepted
// division read better than an accepted forced cut is chosen, and with nothing accepted a whole
// projection kept for the selection is.
int32_t pvs_selcutid_jp(int32_t* chosen, const PVS_CHAR* cuts, const int32_t* verdicts, int vertical);
// Start column of the next character search from *position (italic: slanted); *end 1 at the line's end.
int32_t pvs_movestart(int32_t* position, int W, int H, uint8_t* band, int italic, int32_t* end);

// Division of a touching pair from column x: the box of the first character into *box, row edges,
// *italic_next; *verdict PVS_V_*. 0 or an error.
int32_t pvs_divcut_exe(PVS_HANDLE* p, int32_t* verdict, PVS_BOX* box, const uint8_t* band, int W, int H, int x,
                       uint16_t* edges, uint8_t* scratch, int32_t* italic_next);
// The division: pvs_divcut_exe, the box classified into cut result 1 and judged. 0 or an error.
int32_t pvs_divprojection(PVS_HANDLE* p, int32_t* verdict, uint8_t* image, uint8_t* band, int W, int H, int x,
                          uint16_t* edges, int32_t* italic_next, int pass);
// Verdict on the classified division box: m, w, M, W narrower than high or very wide need 125;
// a tall '^' is kept for the selection; otherwise 184.
int32_t pvs_check_divcut(int32_t* verdict, const PVS_CHAR* slot, int band_height);
// The division on upright Latin lines: as pvs_check_divcut, and a box read with a first score of
// PVS_LATIN_WHOLE_DOUBT or more is kept for the selection rather than taken at once, so that it
// meets the forced cut (the joined f and i of "ffi" read as T); so is one read as a bar
// (pvs_latin_bar) with PVS_LATIN_PAIR_DOUBT or more (the first stroke of a w joined to the next).
int32_t pvs_check_divcut_latin(int32_t* verdict, const PVS_CHAR* slot, int band_height);
// Hides the ink of a division cut (row edges); *next the next start.
int32_t pvs_kerncutout(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges, int italic);

// Verdict on a classified forced-cut box: a tall box below score_limit is accepted.
int32_t pvs_check_fcdcut(int32_t* verdict, const PVS_CHAR* slot, int32_t score_limit);
// Ink count and grey sum of n columns from first (rows x row_step bytes) into ink and grey_sum.
int32_t pvs_fcd_make_histgram(int32_t* ink, int32_t* grey_sum, int n, const uint8_t* bin, const uint8_t* grey,
                              int row_step, int rows, int first);
// Cut points of the forced cut: columns whose ink is the least within span columns either side
// (R / 5 + 1) and below R / 2. With PVS_OPT_FCD_SMALL in the option (set by the forced cut on Latin
// lines outside the card presets, whose lines of kana and kanji keep the wider window) a line of
// reference height PVS_FCD_SMALL_R or less takes a span of R / 7 + 1 and ink below 5R / 8, and the
// upright forced cut tries the boxes of all its cut points (PVS_FCD_POINTS), not the first five.
constexpr uint32_t PVS_OPT_FCD_SMALL = 0x40000000u;
// Largest reference height of a small line.
constexpr int PVS_FCD_SMALL_R = 21;
// The small-line window applies.
inline bool pvs_fcd_small(uint32_t option, int R)
{
    return (option & PVS_OPT_FCD_SMALL) && R <= PVS_FCD_SMALL_R;
}
// Cut points of the forced cut (ink valleys as above) into points, their number in *count.
int32_t pvs_fcd_srch_hist_valley(int row_step, int rows, int first, int n, const int32_t* ink, const int32_t* grey_sum,
                                 int32_t* points, int32_t* count, int R, uint32_t option);
// Orders the cut points by the Laplacian of the grey across them (lap holds the values).
int32_t pvs_fcd_laporder(int row_step, int rows, int first, int R, int count, int32_t* points, int32_t* lap,
                         const uint8_t* bin, const uint8_t* grey);
// Forced cut from column x at the cut points: the boxes classified, the best into cut result 3.
int32_t pvs_forceprojection(PVS_HANDLE* p, int32_t* verdict, uint8_t* image, uint8_t* band, int W, int H, int x,
                            int slant_limit, int pass, int est);
// Hides the ink of a forced cut at cut_column (italic) or moves *next past the box.
int32_t pvs_forcecutout(int32_t* next, uint8_t* band, int W, int H, int cut_column, const PVS_CHAR* box, int italic);

// Baselines, spaces, corrections.
// Baseline statistics of the first pass into stats (PVS_BL_*), offsets and xs; *unusable 1 when
// the baselines cannot be used.
int32_t pvs_same_baseline(int32_t* unusable, int32_t* stats, int32_t* offsets, int32_t* xs, const PVS_STRING* s);
// Pitch of characters first..last of s in doubled pixels when they stand in evenly pitched cells
// (monospaced type, spaces left out), else 0.
int32_t pvs_cell_pitch(const PVS_STRING* s, int first, int last);
// The same pitch, also found when letters in pieces spoil the grid: then together[k] (first <= k <
// last) tells whether character k + 1 is a piece of the letter in character k's cell (all false
// when no letter is in pieces or the pitch is 0).
int32_t pvs_cell_pieces(const PVS_STRING* s, int first, int last, bool* together);
// Boxes a and b in cells of that pitch (doubled pixels; a box fills as many cells as its width
// rounds to): 1 when an empty cell lies between them, 0 when they stand in cells side by side, -1
// when their centres stand no whole number of cells apart (or the pitch is 0).
int pvs_cell_gap(const PVS_CHAR& a, const PVS_CHAR& b, int32_t pitch);
// The same for the cells of characters k and k + 1 of s with their pieces (together as
// pvs_cell_pieces gives it), a pitch above 0: 0 within one cell; a step off the grid next to a
// cell in pieces, or anywhere when `narrow` (letters under half a cell wide show the cells), is
// a word gap (1) when its ink gap is about a whole cell.
int pvs_piece_cell_gap(const PVS_STRING* s, int k, const bool* together, int32_t pitch, bool narrow);
// Word gaps at marks: open[k] tells whether the gap after character k (first <= k < last) of s parts
// words, gaps[k] is its width. Clears the gap before a comma, full stop, colon or semicolon that
// ends a word, and both gaps of such a mark inside a word that stands alone between like gaps.
void pvs_mark_gaps(const PVS_STRING* s, int first, int last, bool* open, const int32_t* gaps);
// Inserts spaces into wide gaps of s; 0x411B when one pushed a character out, 0, or an error.
int32_t pvs_insertspace(PVS_STRING* s, int italic, uint8_t (*buffers)[PVS_CHAR_BUF_BYTES]);
// Ligatures: one template reads a ligature glyph, or letters whose ink the line cut takes as one
// box (a t whose bar meets an f's), as a code that stands for the letters it joins.
// CP932 gives lead byte 0x85 no character, so these codes never name a real one.
constexpr uint16_t PVS_LIGATURE_FIRST = 0x8540;
constexpr uint16_t PVS_LIGATURE_COUNT = 7;
constexpr const char* kPvsLigatureLetters[PVS_LIGATURE_COUNT] = {"ff", "fi", "fl", "ffi", "ffl", "ft", "fft"};
// The letters a ligature code stands for, or null when the code is no ligature.
const char* pvs_ligature_letters(uint16_t code);
// Replaces each character read as a ligature by its letters (the box shared out among them) and
// drops ligature codes from the other candidates; PVS_NOTICE_LONG_LINE when letters pushed
// characters past the last slot, 0, or an error.
int32_t pvs_expand_ligatures(PVS_STRING* s, uint8_t (*buffers)[PVS_CHAR_BUF_BYTES]);
// Removes slot k of the working string: the slots after it move down whole, its buffer goes to
// the cleared last slot.
void pvs_drop_slot(PVS_STRING* s, int k);
// Custom corrections of the working string: touching bar pairs of vertical lines joined, the bar
// order of horizontal ones, then middle dots (pvs_corr_mpoint). 0 or an error.
int32_t pvs_corr_custom(PVS_HANDLE* p);
// Middle-dot correction of the working string by the character's size and place. 0 or an error.
int32_t pvs_corr_mpoint(PVS_HANDLE* p);
// Drawing of a stem letter's box in the band (0 ink, 2 hidden ink): a dot over a narrow stem (i, j),
// a stem with a flat bar to the left of its top, nothing to the right of it and a foot (a
// monospaced l), or other.
constexpr int32_t PVS_STEM_OTHER = 0, PVS_STEM_DOTTED = 1, PVS_STEM_TOP_BAR = 2;
int32_t pvs_stem_shape(const uint8_t* band, int W, int H, const PVS_CHAR* c);
// Candidate code first with the first score; the candidates it passed move down one place, with
// their scores and attribute words. A code not among the candidates takes the last place (or a
// new one) first.
void pvs_put_first(PVS_CHAR* c, uint16_t code);
// Stem letters of an upright horizontal line by their drawing: a bar or letter drawn as a narrow
// stem with a dot over it reads as i (j when the candidates rank j first), a 1 beside a lower-case letter drawn with a flat bar
// at its top and a foot as l.
// Boxes in band rows. 0 or an error.
int32_t pvs_corr_stems(const uint8_t* band, int W, int H, PVS_STRING* s);
// The foot of a box read as a bar (1, l, I or |) in the band: one run of rows, a narrow stem
// that keeps its place from two fifths down to the lowest quarter, no arm right of it in the
// top third. A foot or tail to the right alone in the lowest fifth draws an l; a slanted flag
// in the top third (its far end more than a stem and three columns at least left of the stem,
// the top row a stem short of it) and no foot at all draws a 1; anything else stays as read.
// Ink is beside the stem from half a stem (two columns at least) past its edge.
constexpr int32_t PVS_BAR_AS_READ = 0, PVS_BAR_TAIL_RIGHT = 1, PVS_BAR_FLAG_ONLY = 2;
constexpr int PVS_BAR_FOOT_MIN_HEIGHT = 10;
int32_t pvs_bar_foot(const uint8_t* band, int W, int H, const PVS_CHAR* c);
// Clean upright lines: a bar drawn with a tail to the right alone reads as l (a 1 candidate
// goes), one drawn with a flag and no foot as 1 (l, i, I and | candidates go); either slot is
// marked PVS_CHAR_DRAWN so that rules by context keep it. 0 or an error.
int32_t pvs_corr_bar_feet(const uint8_t* band, int W, int H, PVS_STRING* s);
// Monospaced lines (an even cell pitch): two boxes within one cell that read as one letter
// under the line's score limit become that letter. Boxes in band rows. 0 or an error.
int32_t pvs_join_cells(PVS_HANDLE* p, const uint8_t* band, int W, int H);
// Upright Latin lines: two or three adjacent boxes each at most half the line's highest character
// wide, at most a quarter of it apart and together no wider than it (a letter of high-contrast type
// whose hairlines are lost: d read as rl, n as :1, w as tv), of which one reads with a first score
// of PVS_PIECE_WEAK or more, become one letter when their joined box reads as a letter or digit,
// not a bar, at least PVS_PIECE_MARGIN below the worst of them (the lowest such reading of two or
// three). Boxes in band rows. 0 or an error.
constexpr int32_t PVS_PIECE_WEAK = 80;
constexpr int32_t PVS_PIECE_MARGIN = 10;
// With the line's source grey (a clean line), slots up to three quarters of the highest character
// wide, together up to a quarter more than it, are first read together when the grey's faint
// strokes (darker than `faint`) join their ink, as that ink and those strokes. That reading stays
// when it is a letter or digit, not a bar, that fits its word (a digit beside a digit or a capital,
// a small letter beside a small letter, a capital at a word's start or among capitals and digits),
// scores less than PVS_FAINT_SLACK above the worst slot and, unless a slot holds an odd mark, at
// most PVS_FAINT_MOST. The line is swept again after a join, at most PVS_FAINT_SWEEPS times.
constexpr int32_t PVS_FAINT_SLACK = 40, PVS_FAINT_MOST = 120;
constexpr int PVS_FAINT_SWEEPS = 3;
int32_t pvs_join_broken(PVS_HANDLE* p, const uint8_t* band, int W, int H, const uint8_t* grey = nullptr, int faint = 0);
// Upright Latin lines that read as a number (PVS_FIGURES_MIN figures or more, a third of the
// line or more; after a "+", two fewer figures in any line): two adjacent boxes, not both read
// as figures, together no wider than the line's figures (their median width, the narrow 1 aside)
// and a fifth more, about as tall, beside a figure, become one figure when their joined box reads
// as a figure other than 1 among its first two candidates under the line's score limit (a 0 of
// high-contrast type whose thin top and bottom are lost read as ll). Then a box read as a letter,
// from eight to twelve fifths of a figure wide, about as tall, beside a figure, becomes two
// figures when a cut in its middle third leaves two halves that read as figures (two figures
// touching, 01 read as M). Boxes in band rows. 0 or an error.
constexpr int PVS_FIGURES_MIN = 6;
int32_t pvs_join_broken_figures(PVS_HANDLE* p, const uint8_t* band, int W, int H);
// Reads a box of the band (hidden ink as ink) as one character into *out; false when the box
// leaves the band or the character-image buffer, or the classifier does not take it.
bool pvs_read_band_box(PVS_HANDLE* p, PVS_CHAR* out, const uint8_t* band, int W, int H, const PVS_BOX& box, int pass);
// Slot k of s becomes `whole` (keeping its buffer and cut) and the n - 1 slots after it go.
void pvs_join_slots(PVS_STRING* s, int k, int n, const PVS_CHAR& whole);

// Driver pieces.
// Ink rows of a line: *top the first (-1 none) and *height of the band.
int32_t pvs_sideproj(int32_t* top, int32_t* height, const uint8_t* image, int W, int H);
// *flag 1 when the band reads as italic.
int32_t pvs_italic(int32_t* flag, const uint8_t* band, int W, int H);
// Largest character height of the band (strips as wide as the height).
int32_t pvs_get_max_char_height(int32_t* height, const uint8_t* band, int W, int H);
// Clears ink runs along the top and bottom edges of a line taller than 32 (depth H/4).
int32_t pvs_remove_edge_runs(uint8_t* image, int W, int H);
// Card set-aside test over the band; *aside 1 when the line is set aside.
int32_t pvs_card_test(int32_t* aside, const uint8_t* band, int W, int H, uint8_t* scratch);
// One character of a pass (pass 1 first, 0 second): cuts, classification, selection, store. 0 or an error.
int32_t pvs_lrecog_core(PVS_HANDLE* p, int pass);

// Slot helpers.
// First score of a slot, PVS_SCORE_NONE when it holds no candidate.
inline uint16_t pvs_first_score(const PVS_CHAR* c)
{
    return c->cand_num > 0 ? pvs_char_score(c, 0) : PVS_SCORE_NONE;
}
// Copies a box into a slot.
inline void pvs_slot_set_box(PVS_CHAR* c, const PVS_BOX* b)
{
    c->x = b->x;
    c->y = b->y;
    c->width = b->w;
    c->height = b->h;
}
