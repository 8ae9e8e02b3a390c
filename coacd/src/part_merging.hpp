#pragma once

#include <vector>

#include "part.hpp"

namespace coacd {

/// Greedily merges pairs of parts, cheapest merged concavity first: touching parts (their
/// boxes meet within `touch_tolerance`) while the merged concavity stays within the
/// threshold, then, while there are more than `max_parts` parts (-1: no limit), the
/// cheapest pair among touching parts and each part's nearest few (by box centre).
std::vector<Part> merge_parts(std::vector<Part> parts, int max_parts, double touch_tolerance,
                              const ScoreSettings& settings);

}  // namespace coacd
