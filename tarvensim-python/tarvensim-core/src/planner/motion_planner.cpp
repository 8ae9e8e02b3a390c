#include "planner/motion_planner.hpp"

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/element_key.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/signal_watch.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "ik/ik_chain.hpp"
#include "internal/batch_view.hpp"
#include "internal/scene_data_cell.hpp"
#include "motion_planner/context.hpp"
#include "motion_planner/scene_snapshot.hpp"
#include "planner/argument_support.hpp"
#include "planner/core_goal.hpp"
#include "planner/request.hpp"
#include "planner/result.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

using motion_planner::context::PlanContext;
using motion_planner::planner::CartesianPlanResult;
using motion_planner::planner::JointPlanResult;
using motion_planner::planner::PlanState;
using motion_planner::planner::PlanStatus;
using tarvensim_hl::model::Pose;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::chain::LinkChainRef;

constexpr const char* kClassDoc = R"(A motion planner that finds collision-free paths for a robot arm.

Args:
    chain (IkChain): The kinematic chain to plan for.
    max_velocity (float): Maximum joint velocity (rad/s). Default 2.0.
    max_acceleration (float): Maximum joint acceleration (rad/s^2). Default 10.0.
    max_iterations (int): RRT max iterations. Default 5000.
    step_size (float): RRT step size in joint space. Default 0.1.
    goal_bias (float): Probability of sampling goal. Default 0.05.
    seed (int): RNG seed for deterministic planning. Default 42.
    max_goal_attempts (int): Maximum collision-free goal candidates to attempt. Default 12.
    return_end_effector_waypoints (bool): Also return end-effector points sampled along
        the path, for visualization. Default False.
    max_end_effector_waypoints (int): Maximum number of those points. Default 512.
    return_trajectory_end_effector_waypoints (bool): Also return one end-effector XYZ
        point per stored trajectory point. Default False.

Example:
    chain = tarvensim.ik.IkChain(model, "hand")
    motion_planner = planner.MotionPlanner(chain)
    goal = planner.CartesianGoal(planner.PointPositionGoal([0.4, 0.1, 0.5], 0.005))
    result = motion_planner.plan(data, planner.MotionPlanRequest(goal))
    if result.success:
        positions = result.trajectory.sample_positions(0.01)
)";

constexpr const char* kPlanDoc = R"(plan($self, data, request)
Plan from the current state using a structured motion planning request.

The chain's DoF values in ``data`` are the start configuration and the full state of
``data`` is the collision context. Returns a MotionPlanResult with status, failure
reason, waypoints, trajectory, diagnostics and timings.

Other Python threads run while it plans; a signal (Ctrl-C) ends the plan within
0.1 s, raising the handler's exception (KeyboardInterrupt).)";

constexpr const char* kAttachDoc = R"(attach_body($self, model, body_name, mount_link_name, ignored_gripper_link_names, grasp_offset)
Attach a body to the gripper for collision-aware planning while holding an object.

The attached body moves with ``mount_link_name``; its collisions with every link of
``ignored_gripper_link_names`` are ignored. An already attached body is implicitly
detached first. ``grasp_offset``: Relative pose from the gripper mount link to the
attached body, [x, y, z, qx, qy, qz, qw].)";

constexpr const char* kExcludeDoc = R"(set_excluded_bodies($self, model, body_names)
Set excluded bodies by name.

Collisions between the planning chain and these bodies are ignored during planning.
The exclusions persist until ``clear_excluded_bodies`` is called.)";

constexpr float kMotionResolution = 0.05f;

const model::PySceneModel& scene_model_of(const PyMotionPlanner& self) {
  return self.model.cast<const model::PySceneModel&>();
}

/// The planner's own model: TypeError naming `model` for another object, ValueError
/// for another SceneModel (its names would give another model's collider indices).
const tarvensim_core::model::Model& own_model(const PyMotionPlanner& self, binding_kit::SceneModelArg model) {
  binding_kit::extract_instance<model::PySceneModel>(model, "model");
  if (!model.is(self.model)) raise(PyExc_ValueError, "model is not the planner's SceneModel");
  return scene_model_of(self).model();
}

/// `body(context, plan state, viewer)` on a snapshot of the single world `data`
/// addresses, read-shared for the whole call.
template <class Body>
auto in_one_world(const PyMotionPlanner& self, const data::PySceneData& data, const Body& body) {
  const model::PySceneModel& scene_model = scene_model_of(self);
  model::require_same_model(scene_model, data.model_uid);
  const SceneTreeViewer viewer(scene_model.model());
  if (data.batched()) raise(PyExc_IndexError, "This API is not supported in batched data");
  internal::CellReader reader(*data.cell, internal::ReaderUse::Plan);
  const internal::ReadView worlds(std::span(reader.worlds()), data.indices);
  const auto snapshot =
      motion_planner::scene_snapshot::PlanningSceneSnapshot::from_data(scene_model.model(), worlds[0]);
  auto context = PlanContext::create(LinkChainRef{viewer, self.chain}, snapshot);
  if (!context) raise(PyExc_RuntimeError, context.error().message());
  PlanState state(*context);
  return body(*context, state, viewer);
}

/// A joint plan in the Cartesian result's shape: no diagnostics; the requested
/// positions as goal configuration unless a precheck found a collision.
CartesianPlanResult common_shape(JointPlanResult result, const std::vector<float>& goal) {
  CartesianPlanResult out;
  out.collision_failure = std::move(result.collision_failure);
  out.trajectory = std::move(result.trajectory);
  out.path = std::move(result.path);
  const bool precheck_failed =
      result.status == PlanStatus::start_in_collision || result.status == PlanStatus::goal_in_collision;
  if (!precheck_failed) out.goal_config = goal;
  out.end_effector_waypoints = std::move(result.end_effector_waypoints);
  out.trajectory_end_effector_waypoints = std::move(result.trajectory_end_effector_waypoints);
  out.timings = result.timings;
  out.status = result.status;
  return out;
}

/// The search runs without the interpreter lock; a signal handler that raises ends it
/// within a poll interval and its exception is thrown.
PyMotionPlanResult plan(PyMotionPlanner& self, binding_kit::SceneDataArg data_arg,
                        binding_kit::TypedArgument<"MotionPlanRequest"> request_arg) {
  const auto& data = binding_kit::extract_instance<data::PySceneData>(data_arg, "data");
  const auto& request = binding_kit::extract_instance<PyMotionPlanRequest>(request_arg, "request");
  check_ik_damping(request.ik_damping);
  const binding_kit::SharedBorrow borrow(self.borrow);
  const model::PySceneModel& scene_model = scene_model_of(self);
  // The result becomes Python objects once the world's guard has ended.
  const CartesianPlanResult result = in_one_world(self, data, [&](const PlanContext& context, PlanState& state,
                                                                  const SceneTreeViewer&) {
    const CoreGoal goal = core_goal(request, self.planner.dims(), self.goal_seed);
    binding_kit::SignalWatch watch;
    state.stop = watch.check();
    const model::UnlockedModelUse in_use(scene_model);
    return std::visit(
        [&](const auto& core) -> CartesianPlanResult {
          auto planned = binding_kit::run_released([&] { return self.planner.plan(context, state, core); });
          watch.rethrow();
          if (!planned) raise(PyExc_RuntimeError, planned.error().message());
          if constexpr (std::is_same_v<std::decay_t<decltype(*planned)>, JointPlanResult>) {
            return common_shape(std::move(*planned), core.positions);
          } else {
            return std::move(*planned);
          }
        },
        goal);
  });
  return PyMotionPlanResult::from_plan_result(SceneTreeViewer(scene_model.model()).apparent(), result);
}

bool is_collision_free(const PyMotionPlanner& self, binding_kit::SceneDataArg data_arg,
                       binding_kit::ArrayLikeArg dof_pos_arg) {
  const auto& data = binding_kit::extract_instance<data::PySceneData>(data_arg, "data");
  const std::size_t shape[] = {static_cast<std::size_t>(self.planner.dims())};
  const binding_kit::HeldArray dof_pos = binding_kit::float32_of_shape(dof_pos_arg, "dof_pos", shape);
  const std::span<const float> positions(dof_pos.data(), shape[0]);
  return in_one_world(self, data, [&](const PlanContext& context, PlanState& state, const SceneTreeViewer&) {
    const auto free = self.planner.is_collision_free(context, state, positions);
    if (!free) raise(PyExc_RuntimeError, free.error().message());
    return *free;
  });
}

/// [x, y, z, qx, qy, qz, qw] with the rotation normalised (a non-finite or zero
/// rotation is refused).
Pose grasp_pose(py::handle value) {
  const std::size_t shape[] = {7};
  const binding_kit::HeldArray offset = binding_kit::float32_of_shape(value, "grasp_offset", shape);
  const float* v = offset.data();
  return {normalized_quaternion(v[3], v[4], v[5], v[6]), Eigen::Vector3f(v[0], v[1], v[2])};
}

void attach_body(PyMotionPlanner& self, binding_kit::SceneModelArg model, binding_kit::StrArg body_name,
                 binding_kit::StrArg mount_link_name, binding_kit::TypedArgument<"Sequence[str]"> ignored_names,
                 binding_kit::ArrayLikeArg grasp_offset) {
  binding_kit::extract_instance<model::PySceneModel>(model, "model");
  const std::string body = binding_kit::extract_name(body_name, "body_name");
  const std::string mount = binding_kit::extract_name(mount_link_name, "mount_link_name");
  const std::vector<std::string> ignored = binding_kit::extract_name_list(ignored_names, "ignored_gripper_link_names");
  const Pose grasp = grasp_pose(grasp_offset);
  const auto& compiled = own_model(self, model);
  const binding_kit::ExclusiveBorrow borrow(self.borrow);
  const auto attached = self.planner.attach_body(compiled, body, mount, ignored, grasp);
  if (!attached) raise(PyExc_ValueError, attached.error().message());
}

void set_excluded_bodies(PyMotionPlanner& self, binding_kit::SceneModelArg model,
                         binding_kit::TypedArgument<"Sequence[str]"> body_names) {
  binding_kit::extract_instance<model::PySceneModel>(model, "model");
  const std::vector<std::string> names = binding_kit::extract_name_list(body_names, "body_names");
  const auto& compiled = own_model(self, model);
  const binding_kit::ExclusiveBorrow borrow(self.borrow);
  const auto set = self.planner.set_excluded_bodies(compiled, names);
  if (!set) raise(PyExc_ValueError, set.error().message());
}

/// Raises ValueError "{name} must be a finite number > 0, got {value}" unless it is one.
void require_positive(float value, const char* name) {
  if (!(std::isfinite(value) && value > 0.0f)) {
    raise(PyExc_ValueError, fmt::format("{} must be a finite number > 0, got {}", name, value));
  }
}

PyMotionPlanner make_planner(py::handle chain_arg, py::handle max_velocity, py::handle max_acceleration,
                             py::handle max_iterations, py::handle step_size, py::handle goal_bias, py::handle seed,
                             py::handle max_goal_attempts, py::handle return_ee, py::handle max_ee,
                             py::handle return_trajectory_ee) {
  const auto& chain = binding_kit::extract_instance<ik::PyIkChain>(chain_arg, "chain");
  const float velocity = extract_f32(max_velocity, "max_velocity");
  const float acceleration = extract_f32(max_acceleration, "max_acceleration");
  const std::uint64_t iterations = binding_kit::extract_usize(max_iterations, "max_iterations");
  const float step = extract_f32(step_size, "step_size");
  const float bias = extract_f32(goal_bias, "goal_bias");
  const std::uint64_t seed_value = binding_kit::extract_usize(seed, "seed");
  const std::uint64_t goal_attempts = binding_kit::extract_usize(max_goal_attempts, "max_goal_attempts");
  const bool sample_path = binding_kit::extract_bool(return_ee, "return_end_effector_waypoints");
  const std::uint64_t max_points = binding_kit::extract_usize(max_ee, "max_end_effector_waypoints");
  const bool sample_trajectory =
      binding_kit::extract_bool(return_trajectory_ee, "return_trajectory_end_effector_waypoints");
  if (max_points == 0) raise(PyExc_ValueError, "max_end_effector_waypoints must be positive");
  require_positive(velocity, "max_velocity");
  require_positive(acceleration, "max_acceleration");
  require_positive(step, "step_size");
  // A probability: 0 never samples the goal, 1 always does.
  if (!(bias >= 0.0f && bias <= 1.0f)) {
    raise(PyExc_ValueError, fmt::format("goal_bias must be a probability in [0, 1], got {}", bias));
  }

  const SceneTreeViewer viewer(chain.scene_model().model());
  motion_planner::planner::Planner core(LinkChainRef{viewer, chain.chain});
  core.with_time_param(
      motion_planner::time_param::TimeParameterizer::with_uniform_limits(core.dims(), velocity, acceleration));
  core.max_goal_attempts = goal_attempts;
  if (sample_path) {
    core.end_effector_sampling = motion_planner::planner::EndEffectorSampling{max_points, kMotionResolution};
  }
  core.return_trajectory_end_effector_waypoints = sample_trajectory;
  core.path_planner.max_iterations = iterations;
  core.path_planner.seed = seed_value;
  core.path_planner.step_size = step;
  core.path_planner.goal_bias = bias;
  core.path_planner.resolution = kMotionResolution;
  return {std::move(core), chain.chain, chain.model, goal_seed_of(seed_value), {}};
}

}  // namespace

std::uint64_t goal_seed_of(std::uint64_t seed) {
  std::uint64_t z = seed ^ 0x8F5F4C6D2B7A1931ULL;
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void add_motion_planner(py::module_& module) {
  binding_kit::class_<PyMotionPlanner> cls(module, "MotionPlanner", kClassDoc,
                                           binding_kit::gc_members<&PyMotionPlanner::model>());
  cls.def(py::init(&make_planner), py::arg("chain"), py::arg("max_velocity") = 2.0, py::arg("max_acceleration") = 10.0,
          py::arg("max_iterations") = 5000, py::arg("step_size") = 0.1, py::arg("goal_bias") = 0.05,
          py::arg("seed") = 42, py::arg("max_goal_attempts") = 12, py::arg("return_end_effector_waypoints") = false,
          py::arg("max_end_effector_waypoints") = 512, py::arg("return_trajectory_end_effector_waypoints") = false,
          "MotionPlanner(chain, max_velocity=2.0, max_acceleration=10.0, max_iterations=5000, step_size=0.1, "
          "goal_bias=0.05, seed=42, max_goal_attempts=12, return_end_effector_waypoints=False, "
          "max_end_effector_waypoints=512, return_trajectory_end_effector_waypoints=False)");
  cls.def_property_readonly(
      "num_dof", [](const PyMotionPlanner& self) { return self.planner.dims(); },
      "Number of position DOFs in the planning chain.");
  cls.def_property_readonly(
      "has_attached_body",
      [](const PyMotionPlanner& self) { return self.planner.query_plan().attachment().has_value(); },
      "Whether a body is currently attached to the planner.");
  cls.def_property_readonly(
      "goal_seed", [](const PyMotionPlanner& self) { return self.goal_seed; },
      "Seed of the IK seed generator of Cartesian goals, derived from ``seed``.");
  cls.def("plan", &plan, py::arg("data"), py::arg("request"), kPlanDoc);
  cls.def("is_collision_free", &is_collision_free, py::arg("data"), py::arg("dof_pos"),
          "is_collision_free($self, data, dof_pos)\nCheck if a joint configuration is collision-free.\n\n"
          "``dof_pos``: Joint positions to check, shape ``(num_dof,)``.");
  cls.def("attach_body", &attach_body, py::arg("model"), py::arg("body_name"), py::arg("mount_link_name"),
          py::arg("ignored_gripper_link_names"), py::arg("grasp_offset"), kAttachDoc);
  cls.def(
      "detach_body",
      [](PyMotionPlanner& self, binding_kit::SceneModelArg model) {
        const auto& compiled = own_model(self, model);
        const binding_kit::ExclusiveBorrow borrow(self.borrow);
        self.planner.detach_body(compiled);
      },
      py::arg("model"),
      "detach_body($self, model)\nDetach the currently attached body, restoring original collision behavior.");
  cls.def("set_excluded_bodies", &set_excluded_bodies, py::arg("model"), py::arg("body_names"), kExcludeDoc);
  cls.def(
      "clear_excluded_bodies",
      [](PyMotionPlanner& self, binding_kit::SceneModelArg model) {
        const auto& compiled = own_model(self, model);
        const binding_kit::ExclusiveBorrow borrow(self.borrow);
        self.planner.clear_excluded_bodies(compiled);
      },
      py::arg("model"), "clear_excluded_bodies($self, model)\nClear excluded bodies.");
}

}  // namespace tarvensim_python::planner
