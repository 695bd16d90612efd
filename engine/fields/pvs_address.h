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

#endif
