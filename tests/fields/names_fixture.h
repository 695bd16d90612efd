// Post strings written by hand for the name, agreement and join tests.
#ifndef VANTREL_TEST_NAMES_FIXTURE_H
#define VANTREL_TEST_NAMES_FIXTURE_H

#include "dictionary/pvs_wordcorr.h"
#include "fields/pvs_name.h"
#include "post_fixture.h"

namespace namestest {

using posttest::Box;
using posttest::PostEngine;

// Post string u from UTF-8 text, with one score for every character.
inline PVS_STRING *put(PostEngine &e, int u, const std::string &utf8, Box b, MO_UINT16 score = 90,
                       MO_UINT16 category = 0)
{
    PVS_STRING *s = &e.post()[u];
    e.fill(s, postcard::to_codes(utf8), u, b, score);
    s->category = category;
    return s;
}

// The search handle with its work area, as the post call leaves it.
inline PVS_SRCH_HANDLE *srch(PostEngine &e)
{
    PVS_SRCH_HANDLE *s = pvs_post_srch(e.pvs());
    EXPECT_EQ(pvs_srch_set_work_area(s, e.pvs()), 0);
    return s;
}

inline std::string text(const PVS_STRING &s)
{
    return postcard::to_utf8(posttest::codes_of(s));
}

}  // namespace namestest

#endif
