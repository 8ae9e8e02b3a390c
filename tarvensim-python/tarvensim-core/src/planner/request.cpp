#include "planner/request.hpp"

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "planner/argument_support.hpp"
#include "planner/goals.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

using PlanGoalArg = binding_kit::TypedArgument<"PlanGoal">;

constexpr const char* kRequestDoc = R"(Request object for motion planning.

Args:
    goal (PlanGoal): Where the plan should go: JointGoal for joint-space planning,
        CartesianGoal for end-effector pose planning.
    num_ik_seeds (int): IK starting configurations tried for Cartesian goals; the
        first is always the current configuration. Default 64.
    ik_max_iter (int): Iteration limit of each IK solve for Cartesian goals. Default 100.
    ik_damping (float): Damped least-squares IK damping. Default 1e-3.

Example:
    planner.MotionPlanRequest(planner.JointGoal([0.0] * chain.num_dof_pos))
    planner.MotionPlanRequest(
        planner.CartesianGoal(planner.PointPositionGoal([0.4, 0.1, 0.5], 0.005)), num_ik_seeds=16)
)";

py::object goal_argument(py::handle goal) {
  binding_kit::extract_instance<PyPlanGoal>(goal, "goal");
  return py::reinterpret_borrow<py::object>(goal);
}

PyMotionPlanRequest make_request(PlanGoalArg goal, binding_kit::IntArg num_ik_seeds, binding_kit::IntArg ik_max_iter,
                                 binding_kit::FloatArg ik_damping) {
  PyMotionPlanRequest request;
  request.goal = goal_argument(goal);
  request.num_ik_seeds = binding_kit::extract_usize(num_ik_seeds, "num_ik_seeds");
  request.ik_max_iter = binding_kit::extract_usize(ik_max_iter, "ik_max_iter");
  request.ik_damping = extract_f32(ik_damping, "ik_damping");
  check_ik_damping(request.ik_damping);
  return request;
}

/// A read-write attribute whose deletion raises AttributeError "can't delete attribute".
void def_attribute(binding_kit::class_<PyMotionPlanRequest>& cls, const char* name, py::cpp_function getter,
                   py::cpp_function setter) {
  const pybind11::cpp_function deleter =
      binding_kit::function([](py::handle) -> void { raise(PyExc_AttributeError, "can't delete attribute"); });
  cls.attr(name) = py::module_::import("builtins").attr("property")(getter, setter, deleter);
}

}  // namespace

void check_ik_damping(float damping) {
  if (!finite_non_negative(damping)) raise(PyExc_ValueError, "ik_damping must be finite and non-negative");
}

void add_motion_plan_request(py::module_& module) {
  binding_kit::class_<PyMotionPlanRequest> cls(module, "MotionPlanRequest", kRequestDoc);
  cls.def(py::init(&make_request), py::arg("goal"), py::arg("num_ik_seeds") = 64, py::arg("ik_max_iter") = 100,
          py::arg("ik_damping") = 1e-3, "MotionPlanRequest(goal, num_ik_seeds=64, ik_max_iter=100, ik_damping=1e-3)");
  def_attribute(
      cls, "goal", binding_kit::function([](const PyMotionPlanRequest& r) -> PlanGoalArg { return r.goal; }),
      binding_kit::function([](PyMotionPlanRequest& r, PlanGoalArg value) { r.goal = goal_argument(value); }));
  def_attribute(cls, "num_ik_seeds", binding_kit::function([](const PyMotionPlanRequest& r) { return r.num_ik_seeds; }),
                binding_kit::function([](PyMotionPlanRequest& r, binding_kit::IntArg value) {
                  r.num_ik_seeds = binding_kit::extract_usize(value, "num_ik_seeds");
                }));
  def_attribute(cls, "ik_max_iter", binding_kit::function([](const PyMotionPlanRequest& r) { return r.ik_max_iter; }),
                binding_kit::function([](PyMotionPlanRequest& r, binding_kit::IntArg value) {
                  r.ik_max_iter = binding_kit::extract_usize(value, "ik_max_iter");
                }));
  def_attribute(cls, "ik_damping", binding_kit::function([](const PyMotionPlanRequest& r) { return r.ik_damping; }),
                binding_kit::function([](PyMotionPlanRequest& r, binding_kit::FloatArg value) {
                  r.ik_damping = extract_f32(value, "ik_damping");
                }));
}

}  // namespace tarvensim_python::planner
