/*
 * Rejects a bad parameter set by throwing at the first check that fails, so when several values
 * are bad the earliest one tested is reported. The checks change nothing in the parameters. Each
 * message is formatted before its condition is examined, also when the check passes.
 */
#include "params.hpp"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace coacd {

namespace {

void require(bool ok, const std::string& message) {
  if (!ok) throw std::invalid_argument(message);
}

}  // namespace

void validate(const Params& p) {
  // isfinite turns away NaN and infinity. A threshold of 1.5 fails by default but passes with
  // real_metric, which lifts the upper bound.
  require(std::isfinite(p.threshold) && p.threshold > 0.0 && (p.real_metric || p.threshold <= 1.0),
          fmt::format("threshold must be finite and positive, and <= 1.0 unless real_metric is enabled, got {}",
                      p.threshold));
  // -1 is the only value below 1 that passes; 0 is refused.
  require(p.max_convex_hull == -1 || p.max_convex_hull >= 1,
          fmt::format("max_convex_hull must be -1 or positive, got {}", p.max_convex_hull));
  require(p.prep_resolution >= 5 && p.prep_resolution <= 1000,
          fmt::format("prep_resolution must be in [5, 1000], got {}", p.prep_resolution));
  require(p.sample_resolution >= 1, fmt::format("sample_resolution must be positive, got {}", p.sample_resolution));
  require(p.mcts_nodes >= 1, fmt::format("mcts_nodes must be positive, got {}", p.mcts_nodes));
  require(p.mcts_iteration >= 1, fmt::format("mcts_iteration must be positive, got {}", p.mcts_iteration));
  require(p.mcts_max_depth >= 1, fmt::format("mcts_max_depth must be positive, got {}", p.mcts_max_depth));
  // This applies even when decimate is off; the next check raises the minimum to 4 when it is on.
  require(p.max_ch_vertex >= 1, fmt::format("max_ch_vertex must be positive, got {}", p.max_ch_vertex));
  // A closed convex solid has at least four corners.
  require(!p.decimate || p.max_ch_vertex >= 4,
          fmt::format("max_ch_vertex must be at least 4 when decimate is enabled, got {}", p.max_ch_vertex));
  require(std::isfinite(p.extrude_margin) && p.extrude_margin >= 0.0,
          fmt::format("extrude_margin must be finite and non-negative, got {}", p.extrude_margin));
}

}  // namespace coacd
