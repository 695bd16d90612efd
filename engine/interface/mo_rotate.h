// Page turns of the rotation job: copy slices, corner, box and orientation-code maps.
#pragma once
#include <stdint.h>

#include "mo_api.h"  // the rotation types

// Slice width of one copy step of the rotation job.
enum {
    MO_ROTATE_SLICE = 100,  // columns (or runs) per copy step
};

// Number of copy steps the turn of a w x h page takes.
int32_t mo_rotate_slice_count(int32_t w, int32_t h, int32_t type);

// One copy step: quarter turns write buffer rows from page columns, the half
// turn reverses the page in place. Returns 1 when this was the last slice.
int32_t mo_rotate_copy_slice(uint8_t *page, uint8_t *buffer, int32_t w, int32_t h, int32_t type, int32_t slice);

// Corners x1, y1 .. x4, y4 of one box after the turn; W, H the page size after it.
void mo_rotate_corners(int32_t *corners, int32_t type, int32_t W, int32_t H);

// Page box x, y, w, h after the turn; W, H the page size after it.
void mo_rotate_box(int32_t *box, int32_t type, int32_t W, int32_t H);

// The first orientation code after the turn (a value outside 0..3 counts as 0).
int32_t mo_rotate_first_code(int32_t code, int32_t type);
// The second orientation code after the turn.
int32_t mo_rotate_second_code(int32_t code, int32_t type);
