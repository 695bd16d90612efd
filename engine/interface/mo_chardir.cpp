// Character-direction job: decision rules over the trial averages.
#include "mo_pagejobs.h"

MO_INT32 pvs_chardir_decides_at_once(MO_INT32 average, MO_INT32 share, MO_INT32 vertical)
{
    const MO_INT32 relaxed = vertical ? 130 : 115;
    return average <= 100 || (average <= relaxed && share >= 50) ? 1 : 0;
}

MO_INT32 pvs_chardir_at_once_trial(const MO_INT32 averages[4], MO_INT32 trial, MO_INT32 share, MO_INT32 vertical)
{
    if (trial < 0 || trial > 3) return -1;
    if (share >= 50 || trial == 1 || trial == 3)
        return pvs_chardir_decides_at_once(averages[trial], share, vertical) ? trial : -1;
    // Single-byte writing reads almost as well after a half turn (u and n, d and p, b and q, o, s,
    // z): the upright and the half-turn reads (trials 0 and 2) decide only against each other.
    if (trial == 0) return -1;
    const MO_INT32 t = averages[0] <= averages[2] ? 0 : 2;
    return pvs_chardir_decides_at_once(averages[t], 0, vertical) ? t : -1;
}

MO_INT32 pvs_chardir_pick_verdict(const MO_INT32 averages[4], MO_INT32 *best)
{
    MO_INT32 b = 0;
    for (MO_INT32 t = 1; t < 4; ++t)
        if (averages[t] < averages[b]) b = t;
    *best = b;
    bool all_high = true;
    for (MO_INT32 t = 0; t < 4; ++t)
        if (averages[t] <= 200) all_high = false;
    if (all_high) return 0;
    for (MO_INT32 t = 0; t < 4; ++t)
        if (t != b && averages[t] != PVS_NO_SCORE && averages[t] - averages[b] <= 40) return 0;
    return 1;
}

void pvs_chardir_means(const MO_INT32 averages[16], MO_INT32 picks, MO_INT32 means[4])
{
    if (picks > 4) picks = 4;
    for (MO_INT32 t = 0; t < 4; ++t) {
        MO_INT64 sum = 0;
        MO_INT32 n = 0;
        for (MO_INT32 k = 0; k < picks; ++k) {
            const MO_INT32 v = averages[4 * t + k];
            if (v == PVS_NO_SCORE) continue;
            sum += v;
            ++n;
        }
        means[t] = n == 0 ? PVS_NO_SCORE : static_cast<MO_INT32>(sum / n);
    }
}

MO_INT32 pvs_chardir_means_winner(const MO_INT32 means[4])
{
    for (MO_INT32 t = 0; t < 4; ++t) {
        bool strict = true;
        for (MO_INT32 u = 0; u < 4; ++u)
            if (u != t && means[u] <= means[t]) strict = false;
        if (strict) return t;
    }
    const MO_INT64 upper = static_cast<MO_INT64>(means[0]) + means[1];
    const MO_INT64 lower = static_cast<MO_INT64>(means[2]) + means[3];
    if (upper < lower) {
        if (means[0] < means[1]) return 0;
        if (means[0] > means[1]) return 1;
        return means[3] > means[2] ? 1 : 0;
    }
    if (upper > lower) return means[3] < means[2] ? 3 : 2;
    return 0;
}
