// Character classifier: shape parameters, size normalisation, box sums,
// gradient features and the two-stage template classifier.
#pragma once

#include <cstdint>

#include "pvs_dic.h"
#include "pvs_handle.h"
#include "pvs_kernels.h"

// Errors of the classifier steps (modules 0x30..0x35): a missing pointer; out of range.
constexpr int32_t PVS_ERR_RCOG_MISSING = static_cast<int32_t>(0x80002130u);
constexpr int32_t PVS_ERR_RCOG_RANGE = static_cast<int32_t>(0x80002230u);
constexpr int32_t PVS_ERR_SIZENORM_MISSING = static_cast<int32_t>(0x80002131u);
constexpr int32_t PVS_ERR_SIZENORM_RANGE = static_cast<int32_t>(0x80002231u);
constexpr int32_t PVS_ERR_BNORM_MISSING = static_cast<int32_t>(0x80002132u);
constexpr int32_t PVS_ERR_BNORM_RANGE = static_cast<int32_t>(0x80002232u);
constexpr int32_t PVS_ERR_FEATURE_MISSING = static_cast<int32_t>(0x80002133u);
constexpr int32_t PVS_ERR_FEATURE_RANGE = static_cast<int32_t>(0x80002233u);
constexpr int32_t PVS_ERR_CHARFORM_MISSING = static_cast<int32_t>(0x80002134u);
constexpr int32_t PVS_ERR_CHARFORM_RANGE = static_cast<int32_t>(0x80002234u);
constexpr int32_t PVS_ERR_BAYES_MISSING = static_cast<int32_t>(0x80002135u);
constexpr int32_t PVS_ERR_BAYES_RANGE = static_cast<int32_t>(0x80002235u);

// Option bits: keep results in the recognition store; one pass only.
constexpr uint32_t PVS_OPT_STORE = 0x10;
constexpr uint32_t PVS_OPT_SINGLE_PASS = 0x100000;

// Candidates per character; largest score.
constexpr int PVS_CAND_MAX = 10;
constexpr int PVS_SCORE_MAX = 511;

// Candidate: code, score and attribute word, each high byte first.
struct PVS_CANDIDATE {
    uint8_t code[2];
    uint8_t score[2];
    uint8_t attr[2];
    uint8_t zero[2];
};
static_assert(sizeof(PVS_CANDIDATE) == 8);

// One first-stage entry: template group and index, distance, score, shape distance.
struct PVS_FIRST_ENTRY {
    int32_t group, index, dist, score, shape;
};
static_assert(sizeof(PVS_FIRST_ENTRY) == 20);

// Classifier work area (in the line-recognition work).
struct PVS_RCOG_WORK {
    uint8_t frame[64 * 64];
    uint8_t boxed[64 * 64];
    int16_t acc[PVS_ACC_MAX];
    PVS_FIRST_ENTRY first[PVS_FIRST_MAX];
    PVS_CANDIDATE cand[PVS_CAND_MAX];
};
static_assert(sizeof(PVS_RCOG_WORK) == 4096 + 4096 + 4232 + 20000 + 80);

// What one classification call works on: the handle's option word, vertical flag,
// line state, last box and store, and the line work's dictionary information and work area.
struct PVS_RCOG_CTX {
    uint32_t option;
    int32_t vertical;
    PVS_RCOG_LINE* line;
    PVS_RCOG_BOX* last;
    PVS_RCOG_STORE* store;
    PVS_DIC_INFO* dic;
    PVS_RCOG_WORK* work;
    const PVS_KERNELS* kernels;  // inner loops; null: the scalar ones
    // First-stage table the caller built (pvs_first_table.h); read at the vector kernel levels
    // when it was built from the line's dictionary image. Null: none.
    const uint8_t* first_table = nullptr;
    // A column has no top line to measure a box's offset against (its offset byte is 0 whatever
    // the character): set, the offset costs no template anything.
    bool free_offset = false;
};

// Forgets the last box; with first = 1 and the store option also empties the store.
void pvs_rcog_pass_start(PVS_RCOG_CTX* ctx, int first);

// Classifies a character image (box in line pixels) into slot: up to 10 candidates, scores 0..511,
// attributes; with the store option the second pass reuses the first stage of the same box. 0 or an error.
int32_t pvs_recognition(PVS_RCOG_CTX* ctx, PVS_CHAR* slot, const uint8_t* image, const PVS_RCOG_BOX* box, int pass);
// Shape parameters of a box against the line heights: aspect, height, offset and width classes.
int32_t pvs_rcog_get_charform(const PVS_RCOG_CTX* ctx, const PVS_RCOG_BOX* box, int pass, uint8_t* aspect,
                              uint8_t* height, uint8_t* offset, uint8_t* width);
// Normalises a width x height image (0 ink) into an M x M frame with an N x N inner box.
int32_t pvs_rcog_sizenorm(uint8_t* frame, const uint8_t* image, int width, int height, int N, int M,
                          const PVS_KERNELS* kernels = nullptr);
// Box sums of the M x M frame into boxed.
int32_t pvs_rcog_bnorm(const uint8_t* frame, uint8_t* boxed, int M, const PVS_KERNELS* kernels = nullptr);
// Turns the M x M frame a quarter (vertical lines); scratch holds M x M bytes.
int32_t pvs_rcog_turn(uint8_t* frame, uint8_t* scratch, int M);
// Gradient features of the boxed frame (D values as the header says) into feature; acc is scratch;
// kernels null for the scalar kernels.
int32_t pvs_rcog_feature(const uint8_t* boxed, int16_t* acc, const PVS_DIC_HEADER* h, uint8_t* feature,
                         const PVS_KERNELS* kernels = nullptr);
// Distance of the shape parameters to a template's shape model into *dist.
int32_t pvs_rcog_charformdist(const uint8_t shape[4], const uint8_t* model, int32_t* dist);
// First stage: the wanted templates nearest the feature over the first-stage order, then the second
// stage into cand and slot. 0 or an error.
int32_t pvs_rcog_bayes(const uint8_t* feature, PVS_FIRST_ENTRY* first, int wanted, const uint8_t shape[4],
                       const PVS_DIC_INFO* dic, PVS_CANDIDATE* cand, PVS_CHAR* slot, uint32_t option, PVS_RCOG_CTX* ctx,
                       int pass, const PVS_TEMPLATE_LAYOUT* layout);
// Second stage over the first-stage entries: distance over the axes, shape and bias, ranked into
// scores; the best wanted candidates into cand and slot. 0 or an error.
int32_t pvs_rcog_bayes_second(int wanted, const uint8_t shape[4], const PVS_DIC_INFO* dic, PVS_CANDIDATE* cand,
                              PVS_CHAR* slot, PVS_RCOG_CTX* ctx, int entry, const PVS_TEMPLATE_LAYOUT* layout);

// Rank of a second-stage distance over a 512-entry big-endian threshold table.
int32_t pvs_rcog_rank(const uint8_t* table, int32_t w);

// Line heights H, second height and top offset T from the maximum character
// height and the baseline statistics.
int32_t pvs_rcog_get_highline(const PVS_RCOG_CTX* ctx, int pass, int32_t* H, int32_t* second, int32_t* T);

// Heavy type: characters of at most PVS_HEAVY_AREA pixels whose mean stroke is above
// PVS_HEAVY_STROKE % of the line's character height are read thinned as well; read as a kanji,
// from PVS_TRAINED_STROKE % on.
constexpr int PVS_HEAVY_AREA = 64 * 96;
constexpr int32_t PVS_HEAVY_STROKE = 15, PVS_TRAINED_STROKE = 11;
// Rarely printed kanji: a character read as a JIS level-2 kanji is read one ring thinner as well,
// and that reading stands when it is a level-1 kanji scoring at most PVS_RARE_MARGIN worse.
constexpr int32_t PVS_RARE_MARGIN = 20;
// Shift-JIS codes of the JIS level-1 kanji (the common ones) and of the level-2 kanji.
bool pvs_rcog_common_kanji(uint16_t code);
bool pvs_rcog_rare_kanji(uint16_t code);
// Either of them.
bool pvs_rcog_any_kanji(uint16_t code);
// Mean stroke width of a character image (0 ink) in sixteenths of a pixel: twice its ink over
// its ink's edge length; 0 without ink.
int32_t pvs_rcog_stroke(const uint8_t* image, int width, int height);
// The image with `steps` rings of its ink's edge taken away into out (same size), and the box
// of what ink is left as x, y, width, height (all 0 without). 0 or an error.
int32_t pvs_rcog_thin(uint8_t* out, const uint8_t* image, int width, int height, int steps, int32_t ink_box[4]);

// Features of one character image as the classifier sees it (sizenorm, turn for
// vertical lines, box sums, features); used by the trainer.
int32_t pvs_rcog_extract(PVS_RCOG_WORK* work, const PVS_DIC_HEADER* h, const uint8_t* image, int width, int height,
                         int vertical, uint8_t* feature, const PVS_KERNELS* kernels = nullptr);
