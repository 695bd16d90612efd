/* Repairs of e-mail and web addresses after their category is known: readings that an address
 * cannot hold (a capital I among small letters, brackets for the at sign, a label in front, a
 * host without its dot, a stray character after the top-level domain). */
#ifndef VANTREL_PVS_ADDRESS_H
#define VANTREL_PVS_ADDRESS_H

#include "interface/pvs_string.h"

/* Repairs the single-byte first candidates of an E-MAIL (mail set) or URL string in place. */
void pvs_post_repair_address(PVS_STRING *s, bool mail);

#endif
