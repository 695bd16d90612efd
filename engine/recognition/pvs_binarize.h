// Line-image binarisation: stretch, sharpen, windowed thresholds, speck removal.
#pragma once

#include <cstdint>

#include "pvs_kernels.h"
#include "pvs_string.h"

// Errors of the binariser (module 0x12): a missing buffer; a size or step out of range.
constexpr int32_t PVS_ERR_BIN_MISSING = static_cast<int32_t>(0x80002112u);
constexpr int32_t PVS_ERR_BIN_RANGE = static_cast<int32_t>(0x80002212u);

// Largest line image, 2,048 x 64.
constexpr int PVS_LINE_W_MAX = 2048;
constexpr int PVS_LINE_H_MAX = 64;
// Threshold windows: 2m - 1 with m up to 256 blocks.
constexpr int PVS_BIN_WINDOWS = 511;

// One step by the low byte of *step: 0 arms, 1 binarises, 2 removes specks and
// clears the low byte. The grey image is changed in place.
// Lone blots of at least this many ink pixels in their 3 x 3 block survive the speck step: eight
// or nine is the full stop or the dot of a letter on a small line, not noise. Latin lines keep
// smaller ones, whose full stops on small e-mail and web addresses bind to fewer pixels.
// A Latin line without lone blots of fewer than PVS_SPECK_KEEP_QUIET pixels keeps those of that
// many as well.
constexpr int PVS_SPECK_KEEP = 8, PVS_SPECK_KEEP_LATIN = 5, PVS_SPECK_KEEP_QUIET = 4;

// A line image drawn larger than its string (pvs_drawn_larger of its scale), or one prepared as such
// (as_drawn_larger), has its two threshold tables each move a quarter of their gap towards their
// middle; when its neighbouring pixels along the rows are also equal in fewer than
// PVS_BIN_NOISY_FLAT per mille of the pairs (a photograph's noise: a clean line's flat ground
// keeps most of them equal), its grey is first smoothed and given a wider unsharp mask.
constexpr int PVS_BIN_NOISY_FLAT = 400;

// One step of the binarisation of a W x H grey line into bin (0 ink, 1 background): low byte of
// *step 0 arms, 1 binarises, 2 removes specks and clears it; *gain the contrast stretch. 0 or an error.
// kernels null for the scalar kernels. With restore_noisy a noisy line is restored (pvs_bin_restore_noisy)
// at any scale: a line cut from a photographed page, whose blur the 3 x 3 sharpening cannot undo.
int32_t pvs_binarize(uint8_t* grey, int W, int H, uint8_t* bin, int32_t* gain, uint16_t* step,
                     int speck_keep = PVS_SPECK_KEEP, int32_t scale = PVS_SCALE_ONE, bool as_drawn_larger = false,
                     const PVS_KERNELS* kernels = nullptr, bool restore_noisy = false);
// Whether the grey of a line image is noisy (fewer than PVS_BIN_NOISY_FLAT per mille equal pairs).
bool pvs_bin_noisy(const uint8_t* grey, int W, int H);
// The smoothing and unsharp mask of a noisy line image: false, grey unchanged, for a clean one.
// scratch holds W x H bytes.
bool pvs_bin_restore_noisy(uint8_t* grey, uint8_t* scratch, int W, int H);
// A binarisation that keeps faint strokes (the hairlines of a high-contrast face, blurred and
// grey on a photograph): the line binarised as a noisy line read at its own size, then every pixel
// darker than the paper by more than PVS_BIN_FAINT_DEVIATIONS times the paper's mean deviation made
// ink as well, specks of fewer than keep pixels cleared. The paper is the line's median grey, its
// deviation the mean distance of the lighter pixels from it. 0 or an error; bin holds 0 ink,
// 1 background.
constexpr int PVS_BIN_FAINT_DEVIATIONS = 3;
// least_deviation is the least deviation counted: clean paper has none, and its every shaded
// edge pixel is no stroke.
int32_t pvs_bin_faint(uint8_t* grey, int W, int H, uint8_t* bin, int32_t* gain, int keep,
                      const PVS_KERNELS* kernels = nullptr, int least_deviation = 0);
// The grey below which pvs_bin_faint makes a pixel of count pixels of grey ink.
int pvs_bin_faint_threshold(const uint8_t* grey, int count, int least_deviation = 0);
// The least deviation of a clean line's faint binarisation: its threshold 36 greys below the paper.
constexpr int PVS_BIN_CLEAN_DEVIATION = 12;
// Ink of a restored noisy line lighter than the paper less PVS_BIN_NOISE_DEVIATIONS times its
// mean deviation is the paper's noise: made background.
// The paper is the line's median grey (its deviation as in pvs_bin_faint); a line whose
// commonest light grey lies more than PVS_BIN_PAPER_SPREAD above it is left as it is.
constexpr int PVS_BIN_NOISE_DEVIATIONS = 3, PVS_BIN_PAPER_SPREAD = 12;
void pvs_bin_clear_paper_noise(const uint8_t* grey, int count, uint8_t* bin);
// The median grey of count pixels: the paper of a line image, which paper fills more than half of.
int pvs_bin_paper_level(const uint8_t* grey, int count);
// The low and high tables of the windows of a line image drawn larger moved together.
void pvs_bin_narrow(uint8_t* low, uint8_t* high, int windows);
// Low and high threshold tables of the m windows of n-column blocks, from the sharpened grey. 0 or an error.
int32_t pvs_bin_laplacian(const uint8_t* grey, int W, int H, int n, int m, uint8_t* low, uint8_t* high,
                          const PVS_KERNELS* kernels = nullptr);
// Thresholds grey into bin by the low and high tables of its window. 0 or an error.
int32_t pvs_bin_binarize(const uint8_t* grey, int W, int H, int n, int m, uint8_t* bin, const uint8_t* low,
                         const uint8_t* high, const PVS_KERNELS* kernels = nullptr);
// Clears lone blots of fewer than keep ink pixels in their 3 x 3 block; *count the blots cleared. 0 or an error.
int32_t pvs_bin_isocount(uint8_t* bin, int W, int H, int32_t* count, int keep = PVS_SPECK_KEEP,
                         const PVS_KERNELS* kernels = nullptr);

// Block width and block count of a line image of height H and width W.
void pvs_bin_blocks(int W, int H, int* n, int* m);
