#include "planner/goals.hpp"

#include <algorithm>

#include <fmt/core.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "planner/argument_support.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

PyJointGoal make_joint_goal(binding_kit::FloatsArg dof_pos) {
  PyJointGoal goal{{}, extract_f32_list(dof_pos, "dof_pos")};
  if (goal.dof_pos.empty()) raise(PyExc_ValueError, "dof_pos must not be empty");
  for (const float x : goal.dof_pos) {
    if (!std::isfinite(x)) raise(PyExc_ValueError, "dof_pos values must be finite");
  }
  return goal;
}

PyPointPositionGoal make_point_position_goal(binding_kit::ArrayLikeArg target, binding_kit::FloatArg tolerance) {
  const binding_kit::HeldArray values = binding_kit::float32_argument(target, "target");
  const float tol = extract_f32(tolerance, "tolerance");
  if (!finite_positive(tol)) raise(PyExc_ValueError, "position tolerance must be finite and positive");
  const std::size_t shape[] = {3};
  binding_kit::check_shape(values, "target", {}, shape, binding_kit::Broadcast::PerWorldOnly);
  PyPointPositionGoal goal;
  std::copy_n(values.data(), 3, goal.target.begin());
  goal.tolerance = tol;
  return goal;
}

PyQuaternionOrientationGoal make_quaternion_goal(binding_kit::FloatsArg target, binding_kit::FloatArg tolerance) {
  const std::vector<float> q = extract_f32_list(target, "target");
  if (q.size() != 4) raise(PyExc_ValueError, fmt::format("expected a sequence of length {} (got {})", 4, q.size()));
  const float tol = extract_f32(tolerance, "tolerance");
  if (!finite_positive(tol)) raise(PyExc_ValueError, "orientation tolerance must be finite and positive");
  float squared = 0.0f;
  for (const float x : q) {
    if (!std::isfinite(x)) raise(PyExc_ValueError, "quaternion components must be finite");
    squared += x * x;
  }
  if (squared < 1e-12f) raise(PyExc_ValueError, "quaternion must be non-zero");
  PyQuaternionOrientationGoal goal;
  std::copy(q.begin(), q.end(), goal.target.begin());
  goal.tolerance = tol;
  return goal;
}

PyCartesianGoal make_cartesian_goal(binding_kit::TypedArgument<"PositionGoal"> position,
                                    binding_kit::TypedArgument<"Optional[OrientationGoal]"> orientation,
                                    binding_kit::FloatArg position_weight,
                                    binding_kit::TypedArgument<"Optional[float]"> orientation_weight) {
  binding_kit::extract_instance<PyPositionGoal>(position, "position");
  PyCartesianGoal goal;
  goal.position = py::reinterpret_borrow<py::object>(position);
  goal.position_weight = extract_f32(position_weight, "position_weight");
  const bool weight_given = !orientation_weight.is_none();
  const float given_weight = weight_given ? extract_f32(orientation_weight, "orientation_weight") : 0.0f;
  if (orientation.is_none()) {
    goal.orientation = py::cast(PyFreeOrientationGoal{});
  } else if (py::isinstance(orientation, py::type::of<PyOrientationGoal>())) {
    goal.orientation = py::reinterpret_borrow<py::object>(orientation);
  } else {
    raise(PyExc_TypeError, "orientation must be OrientationGoal");
  }
  if (!finite_non_negative(goal.position_weight)) {
    raise(PyExc_ValueError, fmt::format("{} must be finite and non-negative", "position weight"));
  }
  const bool quaternion = py::isinstance(goal.orientation, py::type::of<PyQuaternionOrientationGoal>());
  goal.orientation_weight = weight_given ? given_weight : (quaternion ? 1.0f : 0.0f);
  if (!finite_non_negative(goal.orientation_weight)) {
    raise(PyExc_ValueError, fmt::format("{} must be finite and non-negative", "orientation weight"));
  }
  return goal;
}

template <std::size_t N>
py::list as_list(const std::array<float, N>& values) {
  py::list out;
  for (const float x : values) out.append(static_cast<double>(x));
  return out;
}

}  // namespace

void add_goals(py::module_& module) {
  binding_kit::class_<PyPlanGoal> plan_goal(module, "PlanGoal", "Base class for motion-planning goals.");
  refuse_construction(plan_goal, "PlanGoal");

  binding_kit::class_<PyPositionGoal> position_goal(module, "PositionGoal",
                                                    "Base class for Cartesian position constraints.");
  refuse_construction(position_goal, "PositionGoal");

  binding_kit::class_<PyPointPositionGoal, PyPositionGoal> point(
      module, "PointPositionGoal", "Point position constraint for Cartesian goal planning.");
  point.def(py::init(&make_point_position_goal), py::arg("target"), py::arg("tolerance"),
            "PointPositionGoal(target, tolerance)\n"
            "The end effector within `tolerance` of the point `target`.\n\n"
            "Args:\n"
            "    target (ArrayLike): the point (x, y, z) in world coordinates, shape (3,).\n"
            "    tolerance (float): the largest accepted distance, finite and > 0.\n\n"
            "Example:\n"
            "    planner.CartesianGoal(planner.PointPositionGoal([0.4, 0.1, 0.5], 0.005))");
  point.def_property_readonly("target", [](const PyPointPositionGoal& g) { return as_list(g.target); },
                              "list[float]: The point (x, y, z).");
  point.def_property_readonly("tolerance", [](const PyPointPositionGoal& g) { return g.tolerance; });

  binding_kit::class_<PyOrientationGoal> orientation_goal(module, "OrientationGoal",
                                                          "Base class for Cartesian orientation constraints.");
  refuse_construction(orientation_goal, "OrientationGoal");

  binding_kit::class_<PyFreeOrientationGoal, PyOrientationGoal> free(
      module, "FreeOrientationGoal", "Free orientation constraint for position-only Cartesian goal planning.");
  free.def(py::init([]() { return PyFreeOrientationGoal{}; }),
           "FreeOrientationGoal()\nNo constraint on the end effector's orientation: what CartesianGoal takes when\n"
           "its `orientation` is None.");

  binding_kit::class_<PyQuaternionOrientationGoal, PyOrientationGoal> quaternion(
      module, "QuaternionOrientationGoal", "Quaternion orientation constraint for Cartesian goal planning.");
  quaternion.def(py::init(&make_quaternion_goal), py::arg("target"), py::arg("tolerance"),
                 "QuaternionOrientationGoal(target, tolerance)\n"
                 "The end effector's orientation within `tolerance` of the quaternion `target`.\n\n"
                 "Args:\n"
                 "    target (Sequence[float]): (qx, qy, qz, qw), scalar last, non-zero; normalised when planned.\n"
                 "    tolerance (float): the largest accepted rotation error in radians, finite and > 0.\n\n"
                 "Example:\n"
                 "    planner.CartesianGoal(planner.PointPositionGoal([0.4, 0.1, 0.5], 0.005),\n"
                 "                          planner.QuaternionOrientationGoal([1, 0, 0, 0], 0.05))");
  quaternion.def_property_readonly(
      "target", [](const PyQuaternionOrientationGoal& g) { return as_list(g.target); },
      "list[float]: The quaternion (qx, qy, qz, qw) as given.");
  quaternion.def_property_readonly("tolerance", [](const PyQuaternionOrientationGoal& g) { return g.tolerance; });

  binding_kit::class_<PyJointGoal, PyPlanGoal> joint(module, "JointGoal", "Joint-space goal for motion planning.");
  joint.def(py::init(&make_joint_goal), py::arg("dof_pos"),
            "JointGoal(dof_pos)\nThe chain's joints at `dof_pos`.\n\n"
            "Args:\n"
            "    dof_pos (Sequence[float]): one finite position per DoF position of the planner's chain, in chain\n"
            "        order (a list, a tuple or a 1-D array); not empty.\n\n"
            "Example:\n"
            "    planner.MotionPlanRequest(planner.JointGoal([0.0, -0.5, 0.0, -2.0, 0.0, 1.6, 0.8]))");
  joint.def_property_readonly(
      "dof_pos",
      [](const PyJointGoal& g) {
        py::list out;
        for (const float x : g.dof_pos) out.append(static_cast<double>(x));
        return out;
      },
      "list[float]: The target DoF positions.");

  binding_kit::class_<PyCartesianGoal, PyPlanGoal> cartesian(module, "CartesianGoal",
                                                             "Cartesian goal for motion planning.");
  cartesian.def(py::init(&make_cartesian_goal), py::arg("position"), py::arg("orientation") = py::none(),
                py::arg("position_weight") = 1.0, py::arg("orientation_weight") = py::none(),
                "CartesianGoal(position, orientation=None, position_weight=1.0, orientation_weight=None)\n"
                "An end-effector goal made of a position and an orientation constraint.\n\n"
                "Args:\n"
                "    position (PositionGoal): where the end effector goes: a PointPositionGoal(target, tolerance).\n"
                "        A plain point is refused (TypeError \"'list' object cannot be converted to\n"
                "        'PositionGoal'\"): wrap it as PointPositionGoal([x, y, z], tolerance).\n"
                "    orientation (OrientationGoal, optional): a QuaternionOrientationGoal, or a\n"
                "        FreeOrientationGoal (what None stands for).\n"
                "    position_weight (float): the weight of the position error rows of the IK, finite and >= 0.\n"
                "    orientation_weight (float, optional): the weight of the orientation error rows; None\n"
                "        gives 1.0 with a QuaternionOrientationGoal and 0.0 otherwise.\n\n"
                "Example:\n"
                "    goal = planner.CartesianGoal(planner.PointPositionGoal([0.4, 0.1, 0.5], 0.005))\n"
                "    result = motion_planner.plan(data, planner.MotionPlanRequest(goal))");
  cartesian.def_property_readonly("position", [](const PyCartesianGoal& g) { return g.position; },
                                  "PositionGoal: The position constraint.");
  cartesian.def_property_readonly("orientation", [](const PyCartesianGoal& g) { return g.orientation; },
                                  "OrientationGoal: The orientation constraint.");
  cartesian.def_property_readonly("position_weight", [](const PyCartesianGoal& g) { return g.position_weight; });
  cartesian.def_property_readonly("orientation_weight", [](const PyCartesianGoal& g) { return g.orientation_weight; });
}

}  // namespace tarvensim_python::planner
