#pragma once

// The runs of a step's solved rows put in key order for the world's warm
// starts.

#include <vector>

#include "tarvensim_collision/low/data/solved_impulses.hpp"

namespace tarvensim_collision::low::data {

/// Orders `scratch.runs` (runs of `rows` in row order, first rows ascending) by
/// their rows' contact, the key without its local axis, then by first row: the
/// order of one comparison sort by (collider_low, collider_high, feature,
/// first). Where the runs are many and the colliders' indices few beside them
/// (a heap's contacts), two counting passes, by the higher collider and then
/// the lower, each keeping the order it is given, group the runs by collider
/// pair in row order, and each pair's few runs are put in feature order by
/// insertion: no comparison sort's unpredictable branches. A comparison sort
/// otherwise.
void order_runs_by_contact(const std::vector<SolvedImpulseRow>& rows, SolvedImpulseRunScratch& scratch);

}  // namespace tarvensim_collision::low::data
