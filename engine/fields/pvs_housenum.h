/* House numbers of Japanese addresses: runs of numbers and separators ("9-30-5", "九-三〇-五")
 * whose digits or separators were read as look-alikes. */
#ifndef VANTREL_PVS_HOUSENUM_H
#define VANTREL_PVS_HOUSENUM_H

#include "pvs_post.h"

/* In each run of at least two groups of digits with a separator between them, read in one kind of
 * digit (Arabic or kanji numerals): a character at a digit's place whose candidates hold a digit of
 * that kind near the first (or, in kanji numerals, a katakana twin of a numeral, a kana drawn like
 * one or a round letter for the zero) becomes that digit; a mark between two digits becomes the hyphen; a long mark
 * beside a separator or opening the run is the kanji one. The kanji before such a run, read worse
 * than the one before it by more than a near form's gap, takes a town or street unit (町, 通) among
 * its next two candidates. Characters outside such runs stay. */
void pvs_post_house_numbers(PVS_STRING *s);

/* A column set on one grid (each character in a cell of the same pitch): the flat numerals of a
 * run (one, two and three bars, or katakana twins of two and three) are counted again by the
 * cells their bars stand in, so a one and a three read as two twos, or a two read as one bar of
 * each of two ones, become a numeral a cell; legs (ha, eight, a slanted stroke) under the last
 * bar in its cell are the six read as its parts. Runs whose bars stand near a cell's edge stay. */
void pvs_post_column_numerals(PVS_STRING *s);
/* Small marks a hyphen is read as: quotes, waves, low and high bars, dots, a slanted stroke. */
bool pvs_post_hyphen_mark(MO_UINT16 c);

#endif
