#pragma once

// The constraint islands of the first simulated world whose last solve took longer than
// a threshold, and the settings of their analysis window.

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::perfvis {

/// Resource.
struct PerfVisSettings {
  /// Island cost threshold in milliseconds.
  double threshold_ms = 1.0;
  /// The window is open and the islands are outlined.
  bool enabled = false;
  /// A detection is requested for the next report update.
  bool detect = false;
};

/// One expensive island.
struct IslandPerf {
  /// World-space bounding box of the island's colliders.
  Eigen::Vector3f aabb_min = Eigen::Vector3f::Zero();
  Eigen::Vector3f aabb_max = Eigen::Vector3f::Zero();
  /// Solve time in milliseconds.
  double cost_ms = 0.0;
  std::uint64_t articulations = 0;
  /// Velocity degrees of freedom.
  std::uint64_t dof_vel = 0;
  /// Index in the solve report.
  std::uint64_t island = 0;
  /// Unilateral and equality constraints together.
  std::uint64_t constraints = 0;

  bool operator==(const IslandPerf&) const = default;
};

/// Resource: replaced only by a detection, kept while the window is closed.
struct IslandPerfReport {
  std::vector<IslandPerf> islands;
};

/// The islands of the first world's last solve costing more than `threshold_ms`, in
/// report order; none without a model or a world, and none with one warning ("No
/// SolveConstraintsReport found for performance analysis") when the world holds no
/// solve report. Faults "Data not found: ..." when the world has no global transforms.
std::vector<IslandPerf> analysis_bad_perf_islands(const tarvensim::TarvenSim& sim, double threshold_ms);

}  // namespace tarvenapp::perfvis

TARVEN_TYPE_NAME(tarvenapp::perfvis::PerfVisSettings, "tarvenapp::perfvis::PerfVisSettings");
TARVEN_TYPE_NAME(tarvenapp::perfvis::IslandPerfReport, "tarvenapp::perfvis::IslandPerfReport");
