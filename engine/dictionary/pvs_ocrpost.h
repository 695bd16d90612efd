// Character-correction passes over a string of the raw or the post list.
#ifndef VANTREL_PVS_OCRPOST_H
#define VANTREL_PVS_OCRPOST_H

#include <stdint.h>

#include "pvs_handle.h"
#include "pvs_srch.h"

// Errors of the passes: a missing handle or string; a position or count out of range.
#define PVS_OCRPOST_ERR_NULL ((int32_t)0x800021A0u)
#define PVS_OCRPOST_ERR_RANGE ((int32_t)0x800022A0u)

// Kinds of a character by its first candidate.
#define PVS_KIND_OTHER 0
#define PVS_KIND_KATAKANA 3
#define PVS_KIND_LETTER 8
#define PVS_KIND_KANJI 12
#define PVS_KIND_HIRAGANA 13

// Places of a character for the candidate order.
#define PVS_PLACE_FIRST 0
#define PVS_PLACE_INNER 1
#define PVS_PLACE_LAST 2

// Candidates the candidate order can move to first place.
#define PVS_CHOICE_UPPER 1
#define PVS_CHOICE_LOWER 2
#define PVS_CHOICE_DIGIT 3
#define PVS_CHOICE_KATAKANA 4

// PVS_KIND_* of a character by its first candidate under the handle's language id.
int32_t pvs_ocrpost_get_char_kind(const PVS_HANDLE *p, const PVS_CHAR *c);
// PVS_KIND_* of a code under a language id.
int32_t pvs_ocrpost_kind_of(uint16_t code, int32_t lang_id);

// Lower-case letter by the low byte (ASCII or Latin-1).
bool pvs_ocrpost_islower(uint16_t code);
// Upper-case letter by the low byte (ASCII or Latin-1).
bool pvs_ocrpost_isupper(uint16_t code);
// Letter by the low byte (ASCII or Latin-1).
bool pvs_ocrpost_isalphabet(uint16_t code);

// String at a position (0..49) of the raw list (flag 0) or the post list, or NULL.
PVS_STRING *pvs_ocrpost_string(PVS_HANDLE *p, int32_t position, int32_t list_flag);
// The same as a pass's answer: 0, PVS_OCRPOST_ERR_NULL or PVS_OCRPOST_ERR_RANGE.
int32_t pvs_ocrpost_checked_string(PVS_HANDLE *p, int32_t position, int32_t list_flag, PVS_STRING **s);

// Detected-string index of the working string into *out.
int32_t pvs_ocrpost_get_current_index(const PVS_HANDLE *p, int32_t *out);
// Inserts spaces into wide gaps of s between first and last (last below first: to the end). 0 or an error.
int32_t pvs_ocrpost_insert_space(PVS_HANDLE *p, PVS_STRING *s, int32_t first, int32_t last);
// Look-alike rules over a raw or post string: characters replaced, pairs merged or one split in two.
// 0 or an error.
int32_t pvs_ocrpost_replace_char(PVS_HANDLE *p, int32_t position, int32_t list_flag);
// Candidate order of character i by its place and its neighbours (mode 1 or 2). 0 or an error.
int32_t pvs_ocrpost_replace_candi_order(PVS_STRING *s, int32_t i, int32_t place, int32_t number, int32_t lang_id,
                                        int32_t mode);
// Moves the first candidate of the choice (PVS_CHOICE_*) to first place. 0 or an error.
int32_t pvs_ocrpost_replace_candi_order_sub(PVS_STRING *s, int32_t i, int32_t choice, int32_t lang_id);
// The candidate order for bar letters (l, I, 1, |) read first, in words of letters and digits:
// the neighbours choose among the bars a character's candidates hold.
int32_t pvs_ocrpost_bar_order(PVS_STRING *s, int32_t lang_id);
// Digits inside words of letters: a digit between letters (with word_ends 1 also one that begins
// or ends a word: fields that hold no numbers) reads as the first of its candidates that is a
// letter it is drawn like ('1' as 'l', 'i' or 'I', '0' as 'O'...), in words with a lower-case
// letter or of four letters or more. 0 or an error.
int32_t pvs_ocrpost_digit_letters(PVS_STRING *s, int32_t word_ends = 0);
// Kana-size rule on a raw or post string. 0 or an error.
int32_t pvs_ocrpost_kana(PVS_HANDLE *p, int32_t position, int32_t list_flag);
// Adds look-alike codes of the candidates to a slot while there is room. 0 or an error.
int32_t pvs_ocrpost_add_simshape_code(PVS_CHAR *c);
// 1 when the code separates words under a Korean or Chinese language id (and for single bytes), else 0.
int32_t pvs_ocrpost_replace_char_dic_krcn_sub(uint8_t high, uint8_t low, int32_t lang_id);
// Dictionary-word pass over a raw or post string: each word corrected through the search module.
int32_t pvs_ocrpost_replace_char_dic(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t position, int32_t list_flag);
// Word correction of length characters from first (words of one character or hiragana are left).
int32_t pvs_ocrpost_revise_word(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, PVS_STRING *s, int32_t string_index, int32_t first,
                                int32_t length);

#endif
