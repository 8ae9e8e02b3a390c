#pragma once

// The read-only records nested in a plan result: stage timings, a colliding collider
// pair with its resolved names, the collision that stopped a precheck, and the IK
// diagnostics of a Cartesian goal.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "motion_planner/planner/results.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_python::planner {

struct PyMotionPlanTimings {
  /// Seconds, in the core timings' order (total first).
  std::array<double, 9> seconds{};

  static PyMotionPlanTimings from(const motion_planner::planner::PlanningTimings& timings);
};

struct PyMotionPlanCollisionPair {
  std::uint64_t collider_a = 0;
  std::uint64_t collider_b = 0;
  std::optional<std::string> body_a;
  std::optional<std::string> body_b;
  std::optional<std::string> geom_a;
  std::optional<std::string> geom_b;

  static PyMotionPlanCollisionPair from(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                        std::pair<std::uint64_t, std::uint64_t> colliders);
};

struct PyCollisionFailure {
  /// "start" or "goal".
  std::string stage;
  std::optional<PyMotionPlanCollisionPair> first_collision;
  std::uint64_t num_contacts = 0;
  std::uint64_t num_pairs_tested = 0;

  static PyCollisionFailure from(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                 const motion_planner::planner::CollisionFailure& failure);
};

struct PyRejectedIkCandidateDiagnostics {
  std::uint64_t seed_index = 0;
  float residual = 0.0f;
  float distance_from_start = 0.0f;
  std::optional<PyMotionPlanCollisionPair> first_collision;
  std::uint64_t num_contacts = 0;
  std::uint64_t num_pairs_tested = 0;
  bool repaired = false;
};

struct PyMotionPlanDiagnostics {
  std::uint64_t num_ik_candidates = 0;
  std::uint64_t num_converged_candidates = 0;
  std::uint64_t num_collision_free_candidates = 0;
  std::uint64_t num_planning_attempts = 0;
  std::optional<std::uint64_t> max_goal_attempts;
  std::optional<float> best_ik_residual;
  std::optional<float> best_position_error;
  std::optional<float> best_orientation_error;
  bool position_only = false;
  std::vector<PyRejectedIkCandidateDiagnostics> rejected_collision_candidates;

  static PyMotionPlanDiagnostics from(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                      const motion_planner::planner::PlanningDiagnostics& diagnostics);
};

/// (link name, geom name) of a low-level collider: both absent when the collider
/// has no geometry; the link name absent for a geometry not owned by a link.
std::pair<std::optional<std::string>, std::optional<std::string>> resolve_collider_names(
    const tarvensim_hl::model::apparent::ApparentModel& apparent, std::uint64_t collider);

/// Adds `MotionPlanTimings`, `MotionPlanCollisionPair`, `CollisionFailure`,
/// `RejectedIkCandidateDiagnostics` and `MotionPlanDiagnostics`, in this order.
void add_diagnostics(pybind11::module_& module);

}  // namespace tarvensim_python::planner
