#include "planner/goals.hpp"

#include <algorithm>

#include <fmt/core.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "planner/argument_support.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

PyJointGoal make_joint_goal(py::handle dof_pos) {
  PyJointGoal goal{{}, extract_f32_list(dof_pos, "dof_pos")};
  if (goal.dof_pos.empty()) raise(PyExc_ValueError, "dof_pos must not be empty");
  for (const float x : goal.dof_pos) {
    if (!std::isfinite(x)) raise(PyExc_ValueError, "dof_pos values must be finite");
  }
  return goal;
}

PyPointPositionGoal make_point_position_goal(py::handle target, py::handle tolerance) {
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

PyQuaternionOrientationGoal make_quaternion_goal(py::handle target, py::handle tolerance) {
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

PyCartesianGoal make_cartesian_goal(py::handle position, py::handle orientation, py::handle position_weight,
                                    py::handle orientation_weight) {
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
  py::class_<PyPlanGoal> plan_goal(module, "PlanGoal", "Base class for motion-planning goals.");
  refuse_construction(plan_goal, "PlanGoal");

  py::class_<PyPositionGoal> position_goal(module, "PositionGoal", "Base class for Cartesian position constraints.");
  refuse_construction(position_goal, "PositionGoal");

  py::class_<PyPointPositionGoal, PyPositionGoal> point(module, "PointPositionGoal",
                                                        "Point position constraint for Cartesian goal planning.");
  point.def(py::init(&make_point_position_goal), py::arg("target"), py::arg("tolerance"),
            "PointPositionGoal(target, tolerance)");
  point.def_property_readonly("target", [](const PyPointPositionGoal& g) { return as_list(g.target); });
  point.def_property_readonly("tolerance", [](const PyPointPositionGoal& g) { return g.tolerance; });

  py::class_<PyOrientationGoal> orientation_goal(module, "OrientationGoal",
                                                 "Base class for Cartesian orientation constraints.");
  refuse_construction(orientation_goal, "OrientationGoal");

  py::class_<PyFreeOrientationGoal, PyOrientationGoal> free(
      module, "FreeOrientationGoal", "Free orientation constraint for position-only Cartesian goal planning.");
  free.def(py::init([]() { return PyFreeOrientationGoal{}; }), "FreeOrientationGoal()");

  py::class_<PyQuaternionOrientationGoal, PyOrientationGoal> quaternion(
      module, "QuaternionOrientationGoal", "Quaternion orientation constraint for Cartesian goal planning.");
  quaternion.def(py::init(&make_quaternion_goal), py::arg("target"), py::arg("tolerance"),
                 "QuaternionOrientationGoal(target, tolerance)");
  quaternion.def_property_readonly("target", [](const PyQuaternionOrientationGoal& g) { return as_list(g.target); });
  quaternion.def_property_readonly("tolerance", [](const PyQuaternionOrientationGoal& g) { return g.tolerance; });

  py::class_<PyJointGoal, PyPlanGoal> joint(module, "JointGoal", "Joint-space goal for motion planning.");
  joint.def(py::init(&make_joint_goal), py::arg("dof_pos"), "JointGoal(dof_pos)");
  joint.def_property_readonly("dof_pos", [](const PyJointGoal& g) {
    py::list out;
    for (const float x : g.dof_pos) out.append(static_cast<double>(x));
    return out;
  });

  py::class_<PyCartesianGoal, PyPlanGoal> cartesian(module, "CartesianGoal", "Cartesian goal for motion planning.");
  cartesian.def(py::init(&make_cartesian_goal), py::arg("position"), py::arg("orientation") = py::none(),
                py::arg("position_weight") = 1.0, py::arg("orientation_weight") = py::none(),
                "CartesianGoal(position, orientation=None, position_weight=1.0, orientation_weight=None)");
  cartesian.def_property_readonly("position", [](const PyCartesianGoal& g) { return g.position; });
  cartesian.def_property_readonly("orientation", [](const PyCartesianGoal& g) { return g.orientation; });
  cartesian.def_property_readonly("position_weight", [](const PyCartesianGoal& g) { return g.position_weight; });
  cartesian.def_property_readonly("orientation_weight", [](const PyCartesianGoal& g) { return g.orientation_weight; });
}

}  // namespace tarvensim_python::planner
