// Thin blots of a noisy binarised line: noise that lies apart from the letters' strokes.
#pragma once

#include <cstdint>

#include "pvs_binarize.h"

// A line takes part when at least one in PVS_THIN_BLOT_CORE_SHARE of its ink pixels is a core
// (its 3 x 3 block all ink): its strokes are at least three pixels wide.
constexpr int PVS_THIN_BLOT_CORE_SHARE = 4;
// Forward and backward joining rounds at most; a line not settled by then keeps its ink.
constexpr int PVS_THIN_BLOT_ROUNDS = 16;
// A lone dot holds at least this many ink pixels in its 4 x 4 box.
constexpr int PVS_THIN_BLOT_DOT = 7;

// Clears the 8-connected blots of bin (0 ink, 1 ground) that hold no core and are no lone dot (a
// 2 x 2 square with no ink two pixels round it), on a line whose strokes hold cores: the specks
// and strands a photograph's noise leaves between the letters, which would read as points and
// commas. *cleared the pixels cleared. 0 or an error.
int32_t pvs_bin_drop_thin_blots(uint8_t* bin, int W, int H, int32_t* cleared);
