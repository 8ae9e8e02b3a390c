#include "motion_planner/planner/timings.hpp"

#include "tarven_utils/fault.hpp"

namespace motion_planner::planner {

namespace {
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;
}

Duration Duration::from(std::chrono::steady_clock::duration elapsed) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  if (nanos <= 0) return {};
  const auto n = static_cast<std::uint64_t>(nanos);
  return {n / kNanosPerSecond, static_cast<std::uint32_t>(n % kNanosPerSecond)};
}

Duration Duration::operator+(const Duration& other) const {
  std::uint32_t n = nanos + other.nanos;
  std::uint64_t carry = 0;
  if (n >= kNanosPerSecond) {
    n -= kNanosPerSecond;
    carry = 1;
  }
  std::uint64_t s = 0;
  if (__builtin_add_overflow(seconds, other.seconds, &s) || __builtin_add_overflow(s, carry, &s)) {
    tarven_utils::fault("overflow when adding durations");
  }
  return {s, n};
}

Duration elapsed_since(std::chrono::steady_clock::time_point since) {
  return Duration::from(std::chrono::steady_clock::now() - since);
}

void PlanningTimings::add_stage_durations_from(const PlanningTimings& other) {
  start_collision_check = start_collision_check + other.start_collision_check;
  ik = ik + other.ik;
  goal_collision_filter = goal_collision_filter + other.goal_collision_filter;
  goal_collision_check = goal_collision_check + other.goal_collision_check;
  path_planning = path_planning + other.path_planning;
  simplification = simplification + other.simplification;
  time_parameterization = time_parameterization + other.time_parameterization;
  end_effector_path_sampling = end_effector_path_sampling + other.end_effector_path_sampling;
}

}  // namespace motion_planner::planner
