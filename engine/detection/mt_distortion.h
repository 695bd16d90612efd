// Distortion correction: line fit over the whole page, corrected reductions
// and the full-resolution rewrite of the page inside the found boxes.
#pragma once
#include <stdint.h>
#include "mt_work.h"

// Correction kinds, vote-table sizes and the rewrite's columns and batch.
enum {
    MT_CORRECT_NONE = 0,
    MT_CORRECT_AFFINE = 1,
    MT_CORRECT_PROJECTIVE = 2,

    MT_LINE_ROWS = 601,    // intercepts 300 .. -300
    MT_LINE_SLOPES = 201,  // slopes -0.5 .. 0.5 in steps of 0.005
    MT_ANGLE_DISTANCES = 501,
    MT_ANGLE_COLUMNS = 18,  // -9 .. 8 degrees
    MT_VOTE_BYTES = 4 * (MT_LINE_ROWS * MT_LINE_SLOPES + MT_ANGLE_DISTANCES * MT_ANGLE_COLUMNS),
    MT_REWRITE_COLUMNS = 1920,
    MT_REWRITE_BATCH = 10,
};

// One step of the correction job (states 0x10 .. 0x60, hands over 0x100).
int16_t mt_div_correct_distortion(const uint8_t *page, int32_t W, int32_t H, int32_t colour, uint8_t *work,
                                  MT_RESULT *result, uint16_t *state, int32_t s, int32_t *colour_in_use);

// Carving of the detector's record for the whole page (scale s). 0, MT_ERR_CORRECT_ALLOC or MT_ERR_CORRECT_ALLOC_SIZE.
int16_t mt_correct_alloc(MT_WORK **rec, uint8_t *work, int32_t W, int32_t H, int32_t s);
// Line and angle vote tables behind the detector's areas. 0, MT_ERR_CORRECT_ALLOC or MT_ERR_CORRECT_ALLOC_SIZE.
int16_t mt_correct_tables(uint8_t *work, int32_t W, int32_t H, int32_t s, int32_t **lines, int32_t **angles);

// Line fit.
// Line votes through the component centres into lines (slope x intercept). 0 or MT_ERR_CORRECT_HOUGH_AB.
int16_t mt_correct_HoughAB(MT_WORK *rec, int32_t *lines);
// Angle vote over the line table: the common angle and distance. 0, MT_ERR_CORRECT_HOUGH_RT, or MT_ERR_CORRECT_NO_PEAK (no peak).
int16_t mt_correct_HoughRT(const int32_t *lines, int32_t *angles, int32_t *angle, int32_t *distance);
// The extreme lines at that angle into rec's affine words (sw x sh plane). 0, MT_ERR_CORRECT_AB_PEAK, MT_ERR_CORRECT_NO_LINE.
int16_t mt_correct_ABpeak(const int32_t *lines, int32_t angle, int32_t distance, int32_t sw, int32_t sh, MT_WORK *rec);
// Average component height into *height. 0, MT_ERR_CORRECT_AVGHEIGHT, MT_ERR_CORRECT_AVGHEIGHT_NONE (none).
int16_t mt_correct_avgheight(MT_WORK *rec, int32_t *height);
// The four apex points of the projective fit into rec->apex. 0 or MT_ERR_CORRECT_APEX4.
int16_t mt_correct_apex4(int32_t sw, int32_t sh, int32_t height, MT_WORK *rec);

// Affine turn derived from the top slope: cosine and sine x 1024, centre row.
struct MT_AFFINE_MAP {
    int32_t C, S;
    int32_t half_w;  // W / 2
    int32_t c;       // centre row of the turn, page pixels
};
// Affine map of the top slope for a page of width W at scale s. 0, MT_ERR_RESIZE_AFFINE, MT_ERR_RESIZE_AFFINE_DEGENERATE (unusable turn).
int16_t mt_affine_map(const int32_t *affine, int32_t W, int32_t s, MT_AFFINE_MAP *map);

// Projective map of the trapezoid between the apex points onto a rectangle.
struct MT_PROJ_MAP {
    int32_t W;
    int32_t yTL;
    int32_t m0;
    int64_t HL, HR;
    int64_t cprime;  // (W - 1) x (HL x HR / span) / 16
    int64_t tstep;   // HL x (yTR - yTL) / 16
    int64_t xstep;   // (W - 1) x HL / 16
};
// Projective map of the apex points for a page of width W. 0 or MT_ERR_RESIZE_PROJTRANS (not a trapezoid).
int16_t mt_proj_map(const int32_t *apex, int32_t W, MT_PROJ_MAP *map);
// D(x) and X4(x) of one column; false when the column has no sample.
bool mt_proj_column(const MT_PROJ_MAP *map, int32_t x, int64_t *D, int64_t *X4);
// Source position of page position (x, y) in 1/1024 (affine) or 1/4 (projective) pixels.
void mt_affine_sample(const MT_AFFINE_MAP *map, int32_t x, int32_t y, int64_t *X, int64_t *Y);
// The same through the projective map; false when the column has no sample.
bool mt_proj_sample(const MT_PROJ_MAP *map, int32_t x, int32_t y, int64_t *X, int64_t *Y);

// Corrected reductions of the region into the reduced image.
// Through the affine map; fill_colour fills samples off the page. 0 or MT_ERR_RESIZE_AFFINE / MT_ERR_RESIZE_AFFINE_DEGENERATE.
int16_t mt_resize_affine(const uint8_t *page, MT_WORK *rec, int32_t fill_colour);
// The same through the projective map. 0 or MT_ERR_RESIZE_PROJTRANS.
int16_t mt_resize_projtrans(const uint8_t *page, MT_WORK *rec, int32_t fill_colour);

// Rewrite of the page inside every box (detection states 0x700, 0x800 -> 0x900).
// Through the affine map, ten boxes a call. 0 or MT_ERR_STRING_RECT_AFFINE.
int16_t mt_string_rect_affine(uint8_t *page, int32_t W, int32_t H, uint8_t *work, const int32_t *affine,
                              const MT_STRING *strings, int32_t count, int32_t s, uint16_t *state);
// The same through the projective map. 0 or MT_ERR_STRING_RECT_PROJTRANS.
int16_t mt_string_rect_projtrans(uint8_t *page, int32_t W, int32_t H, uint8_t *work, const int32_t *apex,
                                 const MT_STRING *strings, int32_t count, int32_t s, uint16_t *state);
