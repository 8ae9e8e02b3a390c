#include "planner/result.hpp"

#include <fmt/format.h>
#include <pybind11/stl.h>

#include "binding_kit/recorded_class.hpp"
#include "planner/argument_support.hpp"
#include "planner/record_repr.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

using motion_planner::planner::PlanStatus;

template <class Value>
void def_readonly(binding_kit::class_<PyMotionPlanResult>& cls, const char* name, Value PyMotionPlanResult::*member,
                  const char* doc) {
  cls.def_property_readonly(name, [member](const PyMotionPlanResult& self) { return self.*member; }, doc);
}

/// One side of a colliding pair as the user named it: "link 'hand' (geom 'palm')",
/// "link 'hand' (unnamed geom)", "geom 'floor'" (of the world, owned by no link), or
/// "collider 3" when neither has a name.
std::string collider_text(const std::optional<std::string>& link, const std::optional<std::string>& geom,
                          std::uint64_t collider) {
  if (!link) return geom ? fmt::format("geom '{}'", *geom) : fmt::format("collider {}", collider);
  return fmt::format("link '{}' ({})", *link, geom ? fmt::format("geom '{}'", *geom) : std::string("unnamed geom"));
}

/// The precheck's reason followed by the pair that failed it, when one was found:
/// "start configuration is in collision: link 'hand' (geom 'palm') touches link 'table'".
std::optional<std::string> with_colliding_pair(std::optional<std::string> reason,
                                               const std::optional<PyCollisionFailure>& failure) {
  if (!reason || !failure || !failure->first_collision) return reason;
  const PyMotionPlanCollisionPair& pair = *failure->first_collision;
  return fmt::format("{}: {} touches {}", *reason, collider_text(pair.body_a, pair.geom_a, pair.collider_a),
                     collider_text(pair.body_b, pair.geom_b, pair.collider_b));
}

}  // namespace

std::optional<std::string> failure_reason_of(PlanStatus status,
                                             const std::optional<motion_planner::planner::PlanningDiagnostics>& d) {
  switch (status) {
    case PlanStatus::success:
      return std::nullopt;
    case PlanStatus::ik_failed:
      if (d && d->best_ik_residual) {
        return fmt::format("IK failed to find a converged goal candidate; best residual was {:.6f}",
                           *d->best_ik_residual);
      }
      return "IK failed to find a converged goal candidate";
    case PlanStatus::start_in_collision:
      return "start configuration is in collision";
    case PlanStatus::goal_in_collision:
      return "goal configuration is in collision";
    case PlanStatus::all_goals_in_collision:
      return "IK converged, but all converged goal candidates are in collision";
    case PlanStatus::goal_attempt_budget_exceeded: {
      const std::uint64_t attempts = d ? d->num_planning_attempts : 0;
      const std::uint64_t budget = d ? d->max_goal_attempts.value_or(attempts) : 0;
      const std::uint64_t available = d ? d->num_collision_free_candidates : 0;
      return fmt::format(
          "RRT-Connect did not find a path within the goal attempt budget ({}/{}); {} collision-free goal "
          "candidate(s) were available",
          attempts, budget, available);
    }
    case PlanStatus::plan_failed:
      return fmt::format("RRT-Connect failed to find a path after {} collision-free goal attempt(s)",
                         d ? d->num_planning_attempts : 0);
  }
  return std::nullopt;
}

PyMotionPlanResult PyMotionPlanResult::from_plan_result(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                                        const motion_planner::planner::CartesianPlanResult& result) {
  PyMotionPlanResult out;
  out.status = std::string(motion_planner::planner::status_name(result.status));
  out.failure_reason = failure_reason_of(result.status, result.diagnostics);
  out.trajectory = result.trajectory;
  if (result.collision_failure) out.collision_failure = PyCollisionFailure::from(apparent, *result.collision_failure);
  out.failure_reason = with_colliding_pair(std::move(out.failure_reason), out.collision_failure);
  if (result.diagnostics) out.diagnostics = PyMotionPlanDiagnostics::from(apparent, *result.diagnostics);
  if (result.path) out.waypoints = joint_path_array(*result.path);
  out.goal_config = result.goal_config;
  out.end_effector_waypoints = result.end_effector_waypoints;
  out.trajectory_end_effector_waypoints = result.trajectory_end_effector_waypoints;
  out.timings = PyMotionPlanTimings::from(result.timings);
  return out;
}

void add_motion_plan_result(py::module_& module) {
  using R = PyMotionPlanResult;
  binding_kit::class_<R> cls(module, "MotionPlanResult",
                             "Structured result returned by detailed motion planning APIs.");
  refuse_construction(cls, "MotionPlanResult");
  cls.def_property_readonly(
      "success", [](const R& self) { return self.status == "success"; }, "Whether planning succeeded.");
  def_readonly(cls, "status", &R::status, "Stable status code such as ``success``, ``ik_failed``, or ``plan_failed``.");
  def_readonly(cls, "failure_reason", &R::failure_reason,
               "Human-readable failure reason, or ``None`` when planning succeeded.");
  cls.def_property_readonly(
      "trajectory",
      [](const R& self) -> py::object {
        if (!self.trajectory) return py::none();
        return py::cast(PyJointTrajectory{*self.trajectory});
      },
      "Optional[JointTrajectory]: Time-parameterized joint trajectory when planning succeeded.");
  def_readonly(cls, "end_effector_waypoints", &R::end_effector_waypoints,
               "End-effector waypoint list for visualization when requested.");
  def_readonly(cls, "trajectory_end_effector_waypoints", &R::trajectory_end_effector_waypoints,
               "End-effector positions matching trajectory points for debugging when requested.");
  def_readonly(cls, "goal_config", &R::goal_config, "Goal joint positions selected by planning, when available.");
  def_readonly(cls, "diagnostics", &R::diagnostics, "Optional pose-planning diagnostics.");
  def_readonly(cls, "collision_failure", &R::collision_failure,
               "Collision diagnostic when planning failed a start/goal collision precheck.");
  def_readonly(cls, "timings", &R::timings, "Timing breakdown for this planning query.");
  def_readonly(cls, "waypoints", &R::waypoints,
               "Optional[numpy.ndarray[float32]]: Joint path waypoints when planning succeeded, shape\n"
               "``(num_waypoints, num_dof)``.");
  def_record_repr(cls, {"success", "status", "failure_reason", "trajectory", "collision_failure"});
}

}  // namespace tarvensim_python::planner
