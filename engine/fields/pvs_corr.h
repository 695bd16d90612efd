// Kana-size and urabe corrections of recognised Japanese strings.
#ifndef VANTREL_PVS_CORR_H
#define VANTREL_PVS_CORR_H

#include <stdint.h>

#include "pvs_handle.h"

// Errors of the corrections: a missing handle or string; a string number or count out of range.
#define PVS_CORR_ERR_NULL ((int32_t)0x8000211Du)
#define PVS_CORR_ERR_RANGE ((int32_t)0x8000221Du)

// Raw-list string number: the katakana-to and kanji-bu pair becomes the family name Urabe. 0 or an error.
int32_t pvs_corr_urabe(PVS_HANDLE *p, int32_t number);
// Kana-size rule on string number of the raw list (post_flag 0) or the post list. 0 or an error.
int32_t pvs_corr_kana(PVS_HANDLE *p, int32_t number, int32_t post_flag);

// The large/small kana rule on one string under a language id.
void pvs_corr_kana_string(PVS_STRING *s, int32_t lang_id);

// Runs of kanji drawn like katakana, standing against a katakana word, become that katakana.
void pvs_corr_kana_twins(PVS_STRING *s, int32_t lang_id);

// The kanji numeral a katakana twin stands for (ニ, ハ, ミ), else 0.
uint16_t pvs_corr_numeral_twin(uint16_t kana);
// code becomes c's first candidate (lifted when it is one, else written over the first).
void pvs_corr_become(PVS_CHAR *c, uint16_t code);

// Moves candidate k (1..) of c to first place; the ones before move down one place.
void pvs_corr_lift(PVS_CHAR *c, int32_t k);
// Position (1..) of code among the candidates of c after the first, or -1.
int32_t pvs_corr_find(const PVS_CHAR *c, uint16_t code);

#endif
