// Reader of the learning kinds (record ring with reading and notation indexes).
#include "njd_image.h"
#include "njd_reader.h"

extern "C" {

int16_t mo_njd_l_search_word(MO_NJ_WORK *, const MO_NJ_CONDITION *, MO_NJ_CURSOR *, int32_t)
{
    return njd::err(njd::K_KIND, 0x24);
}

int16_t mo_njd_l_get_word(MO_NJ_WORK *, const MO_NJ_CURSOR *, MO_NJ_WORD *)
{
    return njd::err(njd::K_KIND, 0x25);
}

int16_t mo_njd_l_get_stroke(MO_NJ_WORK *, const MO_NJ_WORD *, uint8_t *, uint16_t)
{
    return njd::err(njd::K_KIND, 0x43);
}

int16_t mo_njd_l_get_candidate(MO_NJ_WORK *, const MO_NJ_WORD *, uint8_t *, uint16_t)
{
    return njd::err(njd::K_KIND, 0x42);
}

} // extern "C"
