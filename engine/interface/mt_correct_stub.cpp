// Stand-in for the distortion correction: it finds nothing to correct, so detection
// runs on the page as it is and nothing is rewritten.
#include "mt_work.h"

int16_t mt_div_correct_distortion(const uint8_t *page, int32_t W, int32_t H, int32_t colour, uint8_t *work,
                                  MT_RESULT *result, uint16_t *state, int32_t s, int32_t *colour_in_use) {
    if (page == nullptr || work == nullptr || result == nullptr || state == nullptr || colour_in_use == nullptr ||
        W < 32 || W > 1920 || H < 32 || H > 1920 || (colour != 1 && colour != 2 && colour != 4) ||
        (*colour_in_use != 1 && *colour_in_use != 2 && *colour_in_use != 4) || !mt_scale_ok(s))
        return -1;
    result->correction = 0;
    return -2;
}
