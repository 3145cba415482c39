#pragma once

#include <set>
#include <utility>

#include "assembly/blocking/SBlockInfo.h"
#include "foundation/time/STime.h"

/** Orders (time, kind) pairs by time alone, with the 1e-5 s tolerance. */
struct STimeTypePairCompare
{
    bool operator()(const std::pair<STime, eBeatData>& a, const std::pair<STime, eBeatData>& b) const
    {
        return a.first < b.first;
    }
};

/**
    Marker times with their kinds, in time order: a time within 1e-5 s of one already there is
    not entered again, and the kind first entered for a time stays.
*/
using SBeatTimeSet = std::set<std::pair<STime, eBeatData>, STimeTypePairCompare>;
