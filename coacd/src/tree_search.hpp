#pragma once

// Choice of the plane that cuts a part, by Monte Carlo tree search over cut sequences.

#include <optional>
#include <random>

#include "part.hpp"
#include "plane_cut.hpp"

namespace coacd {

struct SearchSettings {
  ScoreSettings score;
  int nodes = 1;       // candidate planes per tree level
  int iterations = 1;  // search iterations
  int max_depth = 1;   // cuts looked ahead
};

struct CutChoice {
  Plane plane;
  Part below;
  Part above;
};

/// `count` axis-aligned planes through the interior of `box`, spread over the three axes
/// and, per axis, one at a random place in each of equal slots.
std::vector<Plane> candidate_planes(const Box& box, int count, std::mt19937& rng);

/// Searches a tree whose states are the pieces of `part` after some cuts and whose moves
/// cut the most concave piece by one of `nodes` candidate planes. A state is expanded by
/// scoring all its moves; iterations descend by upper confidence bounds, roll out greedily
/// (best axis mid-plane) down to `max_depth` cuts and back up the reward −(cost at the end)
/// / (cost of `part`), the cost of pieces being their largest concavity plus half their
/// volume-weighted mean concavity. The best first move is then refined by halving
/// steps along its axis. Empty when no candidate splits the part.
std::optional<CutChoice> choose_cut(const Part& part, const SearchSettings& settings, std::mt19937& rng);

}  // namespace coacd
