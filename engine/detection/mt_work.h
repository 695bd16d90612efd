// Working record of the string detector and its internal functions.
// Every function returns a 16-bit signed code: 0 done, else a detector code.
#pragma once
#include <stdint.h>
#include "mt_types.h"

// One connected component: box, centre, pixel count, peak and mean response, state, ids, string, area.
struct MT_COMPONENT {
    int16_t x0, y0;
    int16_t width, height;  // rightmost column / bottom row while gathered
    int16_t cx, cy;
    int32_t count;
    int32_t peak;
    int32_t mean;   // mean response x 10 (sum while gathered)
    int16_t state;  // 0 unused, 1 kept, -1 rejected
    int16_t id;
    int16_t strno;
    int16_t area;
};
static_assert(sizeof(MT_COMPONENT) == 32);

// Window over the plane: component table, count holder, rows and columns.
struct MT_WINDOW {
    uint32_t table;  // offset of the component table in the work area
    uint32_t count;  // offset of the component count
    int32_t top, bottom, left, right;
};
static_assert(sizeof(MT_WINDOW) == 24);

// Step states of the detection job (the handle's 16-bit step state) and of the distortion
// correction that runs before it; the job is done at 0.
enum : uint16_t {
    MT_STATE_DONE = 0,
    MT_STATE_CORRECT_START = 0x10,
    MT_STATE_CORRECT_LABEL = 0x20,
    MT_STATE_CORRECT_INK = 0x21,
    MT_STATE_CORRECT_REJECT = 0x30,
    MT_STATE_CORRECT_LINES = 0x40,
    MT_STATE_CORRECT_APEX = 0x60,
    MT_STATE_START = 0x100,
    MT_STATE_LABEL = 0x200,
    MT_STATE_BUILD = 0x300,
    MT_STATE_INK = 0x400,
    MT_STATE_FINISH = 0x500,
    MT_STATE_TURN = 0x600,
    MT_STATE_REWRITE = 0x700,
    MT_STATE_REWRITE_NEXT = 0x800,
    MT_STATE_REWRITE_DONE = 0x900,
    MT_STATE_CORRECT_MASK = 0xff,  // a state with low bits belongs to the correction
};

// Capacities: components, largest id, label equivalences, profile runs, window areas.
enum {
    MT_COMPONENTS = 10000,
    MT_MAX_ID = 9999,
    MT_EQUIV = 30000,
    MT_RUNS = 50,
    MT_AREAS = 7,
};

// Plane and table "pointers" are byte offsets from the start of the record,
// which sits at the start of the shared work area.
struct MT_WORK {
    int32_t page_w, page_h, region_x, region_y, region_w, region_h;
    int32_t plane_w, plane_h;
    int32_t plane_area;
    int32_t threshold;
    uint32_t p1_reduced, p1_response, p1_rotated;
    uint32_t p0_smoothed, p0_label, p0_string;
    uint32_t ink1, ink2, ink_sel;
    uint32_t scratch;
    int32_t comp_count;
    uint32_t hist;
    int32_t pass_colour;
    int32_t centre_x, centre_y, window_half;
    int32_t pass_direction;
    int32_t layout, scale;
    MT_WINDOW area[MT_AREAS];
    uint32_t comp_table;
    uint32_t flag_table;
    int32_t affine[4];
    int32_t apex[8];
    int32_t skew;
    int32_t diag;
    int32_t saved_w, saved_h;
    int32_t colour_decide;
    int32_t runs[MT_RUNS][5];
};
static_assert(sizeof(MT_WORK) == MT_WORK_SIZE);

// Byte sizes of the fixed areas of the shared work area.
enum {
    MT_HIST_BYTES = 3840,
    MT_COMP_BYTES = 320000,
    MT_FLAG_BYTES = 20000,
    MT_SCRATCH_BYTES = 40000,
    MT_FIXED_BYTES = 385200,
};

// The plane at byte offset off of the record.
inline int16_t *mt_plane(MT_WORK *rec, uint32_t off)
{
    return reinterpret_cast<int16_t *>(reinterpret_cast<uint8_t *>(rec) + off);
}
// The component table (entries 1..comp_count).
inline MT_COMPONENT *mt_comps(MT_WORK *rec)
{
    return reinterpret_cast<MT_COMPONENT *>(reinterpret_cast<uint8_t *>(rec) + rec->comp_table);
}
// The flag table.
inline int16_t *mt_flags(MT_WORK *rec)
{
    return mt_plane(rec, rec->flag_table);
}
// The scratch area.
inline int16_t *mt_scratch(MT_WORK *rec)
{
    return mt_plane(rec, rec->scratch);
}

// Zeroes the two-pixel frame of a w x h plane (w, h at least 4).
void mt_clear_frame(int16_t *plane, int32_t w, int32_t h);

// Scale divisors the detector takes: 1, 2, 4, 5.
inline bool mt_scale_ok(int32_t s)
{
    return s == 1 || s == 2 || s == 4 || s == 5;
}
// Plane sides accepted by the plane steps (wider when a skew turn is possible).
bool mt_plane_ok(const MT_WORK *rec);
// Plane sides accepted for a w x h region at scale s (wider bounds with skew).
bool mt_plane_size_ok(int32_t w, int32_t h, int32_t s, int32_t skew);

// Sizes and carving.
// Carves the record and its planes for a w x h region at scale s from work. 0 or MT_ERR_ALLOC.
int16_t mt_alloc(MT_WORK **rec, uint8_t *work, int32_t w, int32_t h, int32_t s, MT_RESULT *result);

// Trigonometry and square root.
// Sine x 1024 of an angle in degrees (-179..179) into *value. 0 or MT_ERR_GET_SIN.
int16_t mt_get_sin(int32_t angle, int32_t *value);
// Cosine x 1024 of an angle in degrees (-179..179) into *value. 0 or MT_ERR_GET_COS.
int16_t mt_get_cos(int32_t angle, int32_t *value);
// 65536 x sine of a whole-degree angle.
int32_t mt_sintable(int32_t degrees);
// 65536 x cosine of a whole-degree angle.
int32_t mt_costable(int32_t degrees);
// Maps (x, y) by angle between the region and its rotated frame (kind 3 back, 4 forth). 0 or MT_ERR_ROTATE_POINT.
int16_t mt_rotate_point(MT_WORK *rec, int32_t x, int32_t y, int32_t angle, int32_t *xo, int32_t *yo, int32_t kind);

// Reduction and filtering.
// Plain reduction of the region by the scale into the reduced plane. 0 or MT_ERR_RESIZE.
int16_t mt_resize(const uint8_t *page, MT_WORK *rec);
// Reduction of the region by kind: 0 plain, 1 affine, 2 projective. 0 or MT_ERR_RESIZE and the reductions' codes.
int16_t mt_resize_convert(const uint8_t *page, MT_WORK *rec, int32_t kind);
// 3 x 3 smoothing of the reduced plane. 0 or MT_ERR_FLAT_IMG.
int16_t mt_flat_img(MT_WORK *rec);
// 5 x 5 centre-surround response of the smoothed plane. 0 or MT_ERR_LOG_FILTER.
int16_t mt_log_filter(MT_WORK *rec);
// Threshold of the response into the two ink planes. 0 or MT_ERR_MAKE_BINARY.
int16_t mt_make_binary(MT_WORK *rec);

// Components and noise rejection.
// Labels the components of the selected ink plane. 0, MT_ERR_LABEL; MT_ERR_LABEL_PROVISIONAL_FULL, MT_ERR_LABEL_COMPONENTS_FULL (tables full), MT_ERR_LABEL_TOO_FEW (none).
int16_t mt_label(MT_WORK *rec);
// All noise tests over the components (mode 4096 or 8192, from row). 0, MT_ERR_REJECT_NOISE, or a test's code.
int16_t mt_reject_noize(MT_WORK *rec, int32_t row, int32_t mode);
// Rejects components by response; sums of kept heights and widths and their count. 0, MT_ERR_LOG_NREJ, MT_ERR_REJECT_NOISE_NONE_LEFT (none).
int16_t mt_log_nrej(MT_WORK *rec, int32_t *sumH, int32_t *sumW, int32_t *n);
// Rejects underlines. 0 or MT_ERR_UNDER_LINE_NREJ.
int16_t mt_under_line_nrej(MT_WORK *rec);
// Rejects components far from the mean size. 0 or MT_ERR_SIZE_NREJ.
int16_t mt_size_nrej(MT_WORK *rec, int32_t sumH, int32_t sumW, int32_t n);
// Rejects components of extreme width-to-height ratio. 0 or MT_ERR_WH_NREJ.
int16_t mt_wh_nrej(MT_WORK *rec);
// Rejects components that touch the region's border. 0 or MT_ERR_TOUCH_NREJ.
int16_t mt_touch_nrej(MT_WORK *rec);
// Rejects components by their ink characteristics (taller than 9). 0 or MT_ERR_CHARACTERISTIC_NREJ.
int16_t mt_characteristic_nrej(MT_WORK *rec);
// Box of component label of the window from the label plane into the table. 0 or MT_ERR_CREATE_RECT.
int16_t mt_create_rect(MT_WORK *rec, const MT_WINDOW *window, int32_t label, int16_t *label_plane, int32_t component);

// Skew and rotation.
// Skew angle of the components' lines (Hough vote) into *angle. 0, MT_ERR_HOUGH, MT_ERR_HOUGH_NO_VOTE (no vote).
int16_t mt_hough(MT_WORK *rec, int32_t *angle);
// Turns the label plane and the components by angle (half-degrees). 0, MT_ERR_ROTATE, or MT_ERR_ROTATE_KEPT_FULL (ids full).
int16_t mt_rotate(MT_WORK *rec, int32_t angle);
// Corners of the strings in the region frame, turned back by angle, into the result. 0 or MT_ERR_EXTRACT_STRING.
int16_t mt_extract_string(MT_WORK *rec, int32_t angle, MT_RESULT *result);

// Colour and direction.
// Colour of the text (1 dark on light, 2 light on dark) by the components into *colour. 0 or MT_ERR_JUDGE_COLOR.
int16_t mt_judge_color(MT_WORK *rec, int32_t *colour);
// Direction of the text by the row and column profiles: 16 or 32 into *direction. 0 or MT_ERR_AUTO_DIRECTION.
int16_t mt_auto_direction(MT_WORK *rec, int32_t *direction);
// Transposes the planes for direction 32 (16 leaves them). 0 or MT_ERR_SET_DIRECTION.
int16_t mt_set_direction(MT_WORK *rec, int32_t direction);
// Turns the result boxes back from the transposed frame (layout 0x2000). 0, MT_ERR_SET_DIRECTION or MT_ERR_BACK_DIRECTION.
int16_t mt_back_direction(MT_WORK *rec, MT_RESULT *result, int32_t direction, int32_t layout);

// Blocks, lines and division.
// A window over the work area's component table: rows top..bottom, columns left..right.
MT_WINDOW mt_make_window(const MT_WORK *rec, int32_t top, int32_t bottom, int32_t left, int32_t right);
// Components into blocks, bands and lines over the whole plane. 0, MT_ERR_MAKE_DOMAIN_FLAT (an empty window), MT_ERR_CONNECT_RECT.
int16_t mt_connect_rect_multi(MT_WORK *rec);
// Marks the window's components on map. 0, MT_ERR_MAKE_DOMAIN, or MT_ERR_MAKE_DOMAIN_FLAT (an empty component).
int16_t mt_make_domain(MT_WORK *rec, const MT_WINDOW *window, int16_t *map);
// Divides a window into lines, recursively up to depth. 0, MT_ERR_COMPONENTS_FULL, MT_ERR_STRING_DIVIDE.
int16_t mt_string_divide(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch, int16_t *label_plane, int32_t depth);
// Column pieces of a window by its ink profile into pieces, their number in *count. 0 or MT_ERR_CUT_VERTICALLY.
int16_t mt_cut_vertically(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch, int32_t *pieces, int32_t *count);
// Row bands of a window, by the string count and the row profile. 0 or MT_ERR_CUT_HORIZONTALLY.
int16_t mt_cut_horizontally(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch, int16_t *label_plane);
// Pieces of a band between small and big characters (tops profile). 0 or MT_ERR_CUT_SMALLBIG.
int16_t mt_cut_smallbig(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch, int32_t *pieces, int32_t *count);
// Ink profile of a window into profile. 0 or MT_ERR_MAKE_HISTGRAM.
int16_t mt_make_histgram(MT_WORK *rec, const MT_WINDOW *window, int16_t *profile);
// Profile of the component tops over a band, from its middle row. 0 or MT_ERR_MAKE_CTT_HIST.
int16_t mt_make_ctt_hist(MT_WORK *rec, const MT_WINDOW *window, int16_t *profile);
// Lines of a window by its row profile: *lines and their bounds. 0 or MT_ERR_HISTGRAM_STRING_NUMBER.
int16_t mt_histgram_string_number(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch, int32_t *lines,
                                  int32_t *bounds);
// 1 when a window reads as one string of names (long run or few gaps), 0, or MT_ERR_CHECK_STRNAME.
int16_t mt_check_strname(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch);
// 0 when a window holds one line, MT_ERR_CHECK_ONELINE_NOT_ONE when not, MT_ERR_CHECK_ONELINE bad window.
int16_t mt_check_oneline(MT_WORK *rec, const MT_WINDOW *window, int16_t *scratch);
// Number of lines the components of a window make into *lines. 0 or MT_ERR_CHECK_STRING_NUMBER.
int16_t mt_check_string_number(MT_WORK *rec, const MT_WINDOW *window, int32_t components, int32_t *lines);

// String boxes.
// Merges the boxes along each line into strings. 0 or MT_ERR_ADJUST_HORIZONTALLY.
int16_t mt_adjust_horizontally(MT_WORK *rec);
// Fits the string boxes into the region and the result (vertical extent). 0 or MT_ERR_ADJUST_VERTICALLY.
int16_t mt_adjust_vertically(MT_WORK *rec, MT_RESULT *result);
// Merges the strings of the two colour passes into the result. 0 or MT_ERR_RESULT_MARGE.
int16_t mt_result_marge(MT_WORK *rec, MT_RESULT *result);
// Side of point (px, py) against the line (x1, y1)-(x2, y2): 1, -1, or 0 on it.
int32_t mt_check_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
// Sorts strings into reading order (neighbours on one line by x).
void mt_sort_strings(MT_STRING *strings, int32_t n);

// Distortion correction: one step of its job before detection.
int16_t mt_div_correct_distortion(const uint8_t *page, int32_t W, int32_t H, int32_t colour, uint8_t *work,
                                  MT_RESULT *result, uint16_t *state, int32_t s, int32_t *colour_in_use);

// The job and the result getters.
int16_t mt_div_detect_string(uint8_t *page, int32_t W, int32_t H, int32_t x, int32_t y, int32_t w, int32_t h,
                             uint8_t *work, MT_RESULT *result, const MT_PARAM *param, uint16_t *state);
// Strings of a started result (at most 50) into *n. 0 or -1.
int16_t mt_get_string_number(const MT_RESULT *result, int32_t *n);
// Corners of string index, each on the page. 0 or -1.
int16_t mt_get_coordinate_value(const MT_RESULT *result, int32_t index, int32_t *x1, int32_t *y1, int32_t *x2,
                                int32_t *y2, int32_t *x3, int32_t *y3, int32_t *x4, int32_t *y4);
// Colour (1 or 2) of string index. 0 or -1.
int16_t mt_get_color(const MT_RESULT *result, int32_t index, int32_t *colour);
// Direction of the result (16 or 32). 0, or -1 while undecided.
int16_t mt_get_direction(const MT_RESULT *result, int32_t *direction);
