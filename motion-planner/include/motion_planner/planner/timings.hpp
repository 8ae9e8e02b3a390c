#pragma once

// The stage timings of one plan: whole seconds plus nanoseconds below one second, so
// that the sums of long runs cannot wrap silently.

#include <array>
#include <chrono>
#include <cstdint>

namespace motion_planner::planner {

struct Duration {
  std::uint64_t seconds = 0;
  /// Below 1e9.
  std::uint32_t nanos = 0;

  static Duration from(std::chrono::steady_clock::duration elapsed);
  /// Faults with "overflow when adding durations" when the seconds overflow.
  Duration operator+(const Duration& other) const;
  double as_seconds() const { return static_cast<double>(seconds) + static_cast<double>(nanos) * 1e-9; }
  friend bool operator==(const Duration&, const Duration&) = default;
};

/// The time since `since` on the monotonic clock.
Duration elapsed_since(std::chrono::steady_clock::time_point since);

struct PlanningTimings {
  Duration total;
  Duration start_collision_check;
  Duration ik;
  Duration goal_collision_filter;
  Duration goal_collision_check;
  Duration path_planning;
  Duration simplification;
  Duration time_parameterization;
  Duration end_effector_path_sampling;

  /// Adds every duration of `other` except the total.
  void add_stage_durations_from(const PlanningTimings& other);
};

}  // namespace motion_planner::planner
