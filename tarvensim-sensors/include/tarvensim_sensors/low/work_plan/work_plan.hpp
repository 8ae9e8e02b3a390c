#pragma once

// The fixed plan of a step's ray casts: each sensor's rays of one step cut into beam
// groups, the groups gathered into segments of at most 1024 rays that are cast in
// parallel, and where each group's writes end so that segments can be given
// disjoint windows of the destinations.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tarvensim_sensors::builtin::low::raycast {
struct RaycastSensor;
class BeamProvider;
}  // namespace tarvensim_sensors::builtin::low::raycast

namespace tarvensim_sensors::low::work_plan {

inline constexpr std::uint64_t kMaxSegmentRays = 1024;

/// Rays [start, end) of `sensor` for one step, numbered in the order it casts them.
struct BeamGroup {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t sensor = 0;
  friend bool operator==(const BeamGroup&, const BeamGroup&) = default;
};

/// Groups [first_group, end_group).
struct PlanSegment {
  std::uint64_t first_group = 0;
  std::uint64_t end_group = 0;
  friend bool operator==(const PlanSegment&, const PlanSegment&) = default;
};

/// The columns a sensor with rate `hz` and `phase_steps` columns per scan may cast
/// in one step of `dt`: min(P, ceil(dt · P · hz)) + 1. The extra column covers a step
/// whose window of the scan, rounded to whole columns, holds one column more than
/// dt · P · hz (and the first columns of the next scan when a period ends within
/// the step).
std::uint64_t max_columns_per_step(std::uint64_t phase_steps, float hz, float dt);

struct WorkPlan {
  std::vector<BeamGroup> groups;
  std::vector<PlanSegment> segments;
  /// groups + 1 entries, the first 0: where the scratch writes of groups [0, g)
  /// end (before adding the already scanned beams of the marked sensor).
  std::vector<std::uint64_t> scratch_cursors;
  /// groups + 1 entries, the first absent: the rate sensor whose scan entry g's
  /// scratch cursor lies in.
  std::vector<std::optional<std::uint64_t>> acc_marks;
  /// groups + 1 entries, the first 0: where the value writes of groups [0, g) end.
  std::vector<std::uint64_t> output_cursors;
  /// The physics time step the plan was built for.
  float time_step = 0.0f;

  /// The plan for `sensors` with their `providers` and value ranges [first, end)
  /// inside the batch, for time step `dt`. Rays per step: the beam count for a
  /// sensor without rate, `max_columns_per_step` columns for one with a rate.
  static WorkPlan build(std::span<const tarvensim_sensors::builtin::low::raycast::RaycastSensor> sensors,
                        std::span<const std::unique_ptr<tarvensim_sensors::builtin::low::raycast::BeamProvider>> providers,
                        std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges, float dt);
};

}  // namespace tarvensim_sensors::low::work_plan
