#include "planner/diagnostics.hpp"

#include <pybind11/stl.h>

#include "binding_kit/recorded_class.hpp"
#include "planner/argument_support.hpp"
#include "planner/record_repr.hpp"
#include "tarvensim_core/model/absent_index.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;

struct TimingField {
  const char* name;
  const char* doc;
};

constexpr std::array<TimingField, 9> kTimingFields{{
    {"total_sec", "Total time spent in the planning API, in seconds."},
    {"start_collision_check_sec",
     "Time spent checking whether the start configuration is collision-free, in seconds."},
    {"ik_sec", "Time spent solving IK candidates, in seconds."},
    {"goal_collision_filter_sec", "Time spent filtering IK goal candidates by collision, in seconds."},
    {"goal_collision_check_sec", "Time spent checking a direct joint-space goal by collision, in seconds."},
    {"path_planning_sec", "Time spent in the path planner, in seconds."},
    {"simplification_sec", "Time spent simplifying the geometric path, in seconds."},
    {"time_parameterization_sec", "Time spent converting the geometric path into a timed trajectory, in seconds."},
    {"end_effector_path_sampling_sec", "Time spent sampling the end-effector path for visualization, in seconds."},
}};

constexpr const char* kPairDoc = R"(Collider pair reported by a motion-planning collision query.

``collider_a`` and ``collider_b`` are low-level collider indices. The body and geom
fields carry the resolved kinematic-link and geom names, or None when a collider has
no associated named geom.)";

std::optional<PyMotionPlanCollisionPair> pair_of(const ApparentModel& apparent,
                                                 const std::optional<std::pair<std::uint64_t, std::uint64_t>>& pair) {
  if (!pair) return std::nullopt;
  return PyMotionPlanCollisionPair::from(apparent, *pair);
}

template <class Record, class Value>
void def_readonly(binding_kit::class_<Record>& cls, const char* name, Value Record::*member, const char* doc) {
  cls.def_property_readonly(name, [member](const Record& self) { return self.*member; }, doc);
}

}  // namespace

PyMotionPlanTimings PyMotionPlanTimings::from(const motion_planner::planner::PlanningTimings& t) {
  return {{t.total.as_seconds(), t.start_collision_check.as_seconds(), t.ik.as_seconds(),
           t.goal_collision_filter.as_seconds(), t.goal_collision_check.as_seconds(), t.path_planning.as_seconds(),
           t.simplification.as_seconds(), t.time_parameterization.as_seconds(),
           t.end_effector_path_sampling.as_seconds()}};
}

std::pair<std::optional<std::string>, std::optional<std::string>> resolve_collider_names(const ApparentModel& apparent,
                                                                                        std::uint64_t collider) {
  if (collider >= apparent.collider_to_geom.size()) return {};
  const std::uint64_t geom = apparent.collider_to_geom[collider];
  if (geom == tarvensim_core::model::kAbsentIndex) return {};
  const auto& geometry = apparent.geoms.at(geom);
  std::optional<std::string> link;
  if (geometry.owner && *geometry.owner < apparent.links.size()) link = apparent.links[*geometry.owner].name;
  return {link, geometry.geometry.name};
}

PyMotionPlanCollisionPair PyMotionPlanCollisionPair::from(const ApparentModel& apparent,
                                                          std::pair<std::uint64_t, std::uint64_t> colliders) {
  auto [body_a, geom_a] = resolve_collider_names(apparent, colliders.first);
  auto [body_b, geom_b] = resolve_collider_names(apparent, colliders.second);
  return {colliders.first, colliders.second, std::move(body_a), std::move(body_b),
          std::move(geom_a),   std::move(geom_b)};
}

PyCollisionFailure PyCollisionFailure::from(const ApparentModel& apparent,
                                            const motion_planner::planner::CollisionFailure& failure) {
  const bool goal = failure.stage == motion_planner::planner::CollisionStage::goal;
  return {goal ? "goal" : "start", pair_of(apparent, failure.first_collision), failure.num_contacts,
          failure.num_pairs_tested};
}

PyMotionPlanDiagnostics PyMotionPlanDiagnostics::from(const ApparentModel& apparent,
                                                      const motion_planner::planner::PlanningDiagnostics& d) {
  PyMotionPlanDiagnostics out{d.num_ik_candidates,      d.num_converged_candidates, d.num_collision_free_candidates,
                              d.num_planning_attempts,  d.max_goal_attempts,        d.best_ik_residual,
                              d.best_position_error,    d.best_orientation_error,   d.position_only,
                              {}};
  for (const auto& rejected : d.rejected_collision_candidates) {
    out.rejected_collision_candidates.push_back({rejected.seed_index, rejected.residual, rejected.distance_from_start,
                                                 pair_of(apparent, rejected.first_collision), rejected.num_contacts,
                                                 rejected.num_pairs_tested, rejected.repaired});
  }
  return out;
}

void add_diagnostics(py::module_& module) {
  binding_kit::class_<PyMotionPlanTimings> timings(module, "MotionPlanTimings",
                                                   "Timing breakdown returned by detailed motion planning APIs.");
  refuse_construction(timings, "MotionPlanTimings");
  for (std::size_t i = 0; i < kTimingFields.size(); ++i) {
    timings.def_property_readonly(
        kTimingFields[i].name, [i](const PyMotionPlanTimings& self) { return self.seconds[i]; }, kTimingFields[i].doc);
  }
  def_record_repr(timings, {"total_sec", "start_collision_check_sec", "ik_sec", "goal_collision_filter_sec",
                            "goal_collision_check_sec", "path_planning_sec", "simplification_sec",
                            "time_parameterization_sec", "end_effector_path_sampling_sec"});

  using Pair = PyMotionPlanCollisionPair;
  binding_kit::class_<Pair> pair(module, "MotionPlanCollisionPair", kPairDoc);
  refuse_construction(pair, "MotionPlanCollisionPair");
  def_readonly(pair, "collider_a", &Pair::collider_a, "First low-level collider index.");
  def_readonly(pair, "collider_b", &Pair::collider_b, "Second low-level collider index.");
  def_readonly(pair, "body_a", &Pair::body_a, "Kinematic-link name owning ``collider_a``, when resolvable.");
  def_readonly(pair, "body_b", &Pair::body_b, "Kinematic-link name owning ``collider_b``, when resolvable.");
  def_readonly(pair, "geom_a", &Pair::geom_a, "Geom name owning ``collider_a``, when resolvable.");
  def_readonly(pair, "geom_b", &Pair::geom_b, "Geom name owning ``collider_b``, when resolvable.");
  def_record_repr(pair, {"collider_a", "collider_b", "body_a", "body_b", "geom_a", "geom_b"});

  using Failure = PyCollisionFailure;
  binding_kit::class_<Failure> failure(
      module, "CollisionFailure",
      "Collision diagnostic attached to a `start_in_collision` / `goal_in_collision` precheck failure.");
  refuse_construction(failure, "CollisionFailure");
  def_readonly(failure, "stage", &Failure::stage,
               "Precheck stage that detected the collision, ``start`` or ``goal``.");
  def_readonly(failure, "first_collision", &Failure::first_collision,
               "First colliding collider pair, when narrowphase reported one.");
  def_readonly(failure, "num_contacts", &Failure::num_contacts, "Number of contacts generated by narrowphase.");
  def_readonly(failure, "num_pairs_tested", &Failure::num_pairs_tested,
               "Number of broadphase candidate pairs tested by narrowphase.");
  def_record_repr(failure, {"stage", "first_collision", "num_contacts", "num_pairs_tested"});

  using Rejected = PyRejectedIkCandidateDiagnostics;
  binding_kit::class_<Rejected> rejected(module, "RejectedIkCandidateDiagnostics",
                                         "Diagnostics for an IK goal candidate rejected because it was in collision.");
  refuse_construction(rejected, "RejectedIkCandidateDiagnostics");
  def_readonly(rejected, "seed_index", &Rejected::seed_index, "IK seed index that produced this candidate.");
  def_readonly(rejected, "residual", &Rejected::residual, "IK residual for this candidate.");
  def_readonly(rejected, "distance_from_start", &Rejected::distance_from_start,
               "Joint-space distance from the planning start configuration.");
  def_readonly(rejected, "first_collision", &Rejected::first_collision,
               "First colliding collider pair, if one was reported.");
  def_readonly(rejected, "num_contacts", &Rejected::num_contacts, "Number of contacts generated by narrowphase.");
  def_readonly(rejected, "num_pairs_tested", &Rejected::num_pairs_tested,
               "Number of broadphase candidate pairs tested by narrowphase.");
  def_readonly(rejected, "repaired", &Rejected::repaired,
               "Whether this candidate was produced by a goal-repair step.");
  def_record_repr(rejected, {"seed_index", "residual", "distance_from_start", "first_collision", "num_contacts",
                             "num_pairs_tested", "repaired"});

  using Diagnostics = PyMotionPlanDiagnostics;
  binding_kit::class_<Diagnostics> diagnostics(module, "MotionPlanDiagnostics",
                                               "Diagnostics returned by detailed motion planning APIs.");
  refuse_construction(diagnostics, "MotionPlanDiagnostics");
  def_readonly(diagnostics, "num_ik_candidates", &Diagnostics::num_ik_candidates, "Number of IK seeds evaluated.");
  def_readonly(diagnostics, "num_converged_candidates", &Diagnostics::num_converged_candidates,
               "Number of IK candidates whose residual passed the configured tolerance.");
  def_readonly(diagnostics, "num_collision_free_candidates", &Diagnostics::num_collision_free_candidates,
               "Number of converged IK candidates that were collision-free.");
  def_readonly(diagnostics, "num_planning_attempts", &Diagnostics::num_planning_attempts,
               "Number of collision-free IK goals attempted by the path planner.");
  def_readonly(diagnostics, "max_goal_attempts", &Diagnostics::max_goal_attempts,
               "Maximum number of collision-free IK goals allowed for path planning.");
  def_readonly(diagnostics, "best_ik_residual", &Diagnostics::best_ik_residual,
               "Lowest IK residual among all evaluated candidates.");
  def_readonly(diagnostics, "best_position_error", &Diagnostics::best_position_error,
               "Lowest translational IK error among all evaluated candidates.");
  def_readonly(diagnostics, "best_orientation_error", &Diagnostics::best_orientation_error,
               "Lowest rotational IK error among all evaluated candidates.");
  def_readonly(diagnostics, "position_only", &Diagnostics::position_only,
               "Whether this query ignored orientation during goal IK.");
  def_readonly(diagnostics, "rejected_collision_candidates", &Diagnostics::rejected_collision_candidates,
               "IK candidates that converged to the pose but were rejected by goal collision filtering.");
  def_record_repr(diagnostics, {"num_ik_candidates", "num_converged_candidates", "num_collision_free_candidates",
                                "num_planning_attempts", "max_goal_attempts", "best_ik_residual",
                                "best_position_error", "best_orientation_error", "position_only",
                                "rejected_collision_candidates"});
}

}  // namespace tarvensim_python::planner
