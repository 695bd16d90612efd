/* Repairs of e-mail and web addresses after their category is known: readings that an address
 * cannot hold (a capital I among small letters, brackets for the at sign, a label in front, a
 * host without its dot, a stray character after the top-level domain). */
#ifndef VANTREL_PVS_ADDRESS_H
#define VANTREL_PVS_ADDRESS_H

#include "interface/pvs_string.h"

/* Repairs the single-byte first candidates of an E-MAIL (mail set) or URL string in place. */
void pvs_post_repair_address(PVS_STRING *s, bool mail);

/* An address whose at sign a narrower cut split into two pieces, one of them readable as a
 * bracket ("l)", "i]"), every other character a letter, digit, dot, hyphen or underscore and a
 * dot after the pair: the pair becomes "@" and true is returned; otherwise nothing changes. */
bool pvs_post_at_sign_in_pieces(PVS_STRING *s);

/* The cut characters [0, cut) before a web address's "www." read as a scheme with some of its
 * letters or marks misread or one mark lost ("htlps:/l", "http//"): they become that scheme and
 * true is returned; otherwise nothing changes. */
bool pvs_post_scheme_before(PVS_STRING *s, MO_INT32 cut);

/* A web address whose "www" after the scheme's slashes was read as pieces of no host label, flat
 * marks among them ("hMp://vr=ー。", "https://==ー."): the label becomes "www" and its dot "." and
 * true is returned; otherwise nothing changes. */
bool pvs_post_www_in_pieces(PVS_STRING *s);

/* Whether the host of a mail address starting at from, read without any dot (one trailing mark
 * aside), lost the dot before its top-level domain ("kotobuki-groupjp") or ran it into the i
 * after it ("clifftopJo"), as the repair mends it. */
bool pvs_post_host_lost_dot(const PVS_STRING *s, MO_INT32 from);

/* The mail host and the web host of one card, read apart, usually name one domain: labels that
 * agree from the end up to letters that are often taken for each other ("sllverleaf" and
 * "silverleaf", "vv" and "w", a hyphen lost in one of them) are mended to the reading both allow
 * or the one the classifier scored better. True when either string changed. */
bool pvs_post_agree_hosts(PVS_STRING *mail, PVS_STRING *web);

#endif
