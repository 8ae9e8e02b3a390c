#include "ik/ik_solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "ik/argument_support.hpp"
#include "ik/ik_chain.hpp"
#include "ik/solve_worlds.hpp"
#include "tarven_utils/text.hpp"

namespace py = pybind11;

namespace tarvensim_python::ik {

namespace {

using tarvensim_ik::damped_least_squares::DlsConfig;
using tarvensim_ik::gauss_newton::GaussNewtonConfig;

constexpr const char* kDlsDoc = R"(Use Damped Least Squares (DLS) method to solve inverse kinematics problem.

Args:
    max_iter (int): Maximum number of accepted steps.
    step_size (float): Fraction of each step taken when adaptive_damping is False, in (0, 1].
    tolerance (float): The solve stops once the residual is not above this.
    damping (float): Damping factor (the initial one with adaptive damping):
        Small values (1e-6 to 1e-4): Near Gauss-Newton behavior
        Medium values (1e-4 to 1e-2): Good balance for most applications
        Large values (1e-2 to 1.0): More stable but slower convergence
    adaptive_damping (bool): Adapt the damping to the achieved error reduction.
)";

constexpr const char* kGaussNewtonDoc = R"(Use gauss newton iterative method to solve inverse kinematics problem.

Args:
    max_iter (int): Maximum number of iterations.
    step_size (float): Fraction of the Gauss-Newton step taken per iteration, in (0, 1].
    tolerance (float): The solve stops once the error norm is not above this.
)";

constexpr const char* kSolveDoc = R"(solve($self, ik_model, data, target_pose)
Solve the IK problem for the given chain and target pose.

Currently only `IkChain` is supported.

Args:
    ik_model (IkChain): The chain to solve.
    data (SceneData): The worlds; each is solved from its current positions and left unchanged.
    target_pose (ndarray): (7,) for every world or (*data.shape, 7), as (x, y, z, i, j, k, w).

Returns:
    ndarray: (*data.shape, num_dof_pos + 2): iterations, residual, then the solved positions.

Other Python threads run while it solves; a signal (Ctrl-C) ends the solve within
0.1 s, raising the handler's exception (KeyboardInterrupt).
)";

constexpr const char* kSolveWithStopReasonDoc = R"(solve_with_stop_reason($self, ik_model, data, target_pose)
Solve as `solve` does and say, per world, why each solve stopped.

Args:
    ik_model (IkChain): The chain to solve.
    data (SceneData): The worlds; each is solved from its current positions and left unchanged.
    target_pose (ndarray): (7,) for every world or (*data.shape, 7), as (x, y, z, i, j, k, w).

Returns:
    tuple[ndarray, ndarray]: the rows `solve` returns, and a str array of shape data.shape:
        "converged" (the residual is within the tolerance), "iteration_limit" (max_iter
        steps made; with adaptive damping also 3 * max_iter trials), "stalled" (adaptive
        damping: no step lowers the error any more), "at_joint_limit" (adaptive damping:
        stalled with a joint held on its limit) or "not_finite" (the residual is not a
        number).

Example:
    rows, why = DlsSolver(max_iter=200).solve_with_stop_reason(chain, data, target)
    missed = rows[..., 1][why != "converged"]
)";

void check_step_and_tolerance(float step_size, float tolerance) {
  if (!(step_size > 0.0f && step_size <= 1.0f)) raise(PyExc_ValueError, "step_size must be in (0, 1]");
  if (!(tolerance > 0.0f)) raise(PyExc_ValueError, "tolerance must be positive");
}

PyDlsSolver make_dls(py::handle max_iter, py::handle step_size, py::handle tolerance, py::handle damping,
                     py::handle adaptive_damping) {
  DlsConfig config;
  config.max_iter = binding_kit::extract_usize(max_iter, "max_iter");
  config.step_size = extract_f32(step_size, "step_size");
  config.tolerance = extract_f32(tolerance, "tolerance");
  config.damping = extract_f32(damping, "damping");
  config.adaptive_damping = binding_kit::extract_bool(adaptive_damping, "adaptive_damping");
  check_step_and_tolerance(config.step_size, config.tolerance);
  if (!(config.damping > 0.0f)) raise(PyExc_ValueError, "damping must be positive");
  // Infinite damping (also a double past the float range) makes every step NaN.
  if (std::isinf(config.damping)) raise(PyExc_ValueError, "damping must be finite");
  return {config};
}

PyGaussNewtonSolver make_gauss_newton(py::handle max_iter, py::handle step_size, py::handle tolerance) {
  GaussNewtonConfig config;
  config.max_iter = binding_kit::extract_usize(max_iter, "max_iter");
  config.step_size = extract_f32(step_size, "step_size");
  config.tolerance = extract_f32(tolerance, "tolerance");
  check_step_and_tolerance(config.step_size, config.tolerance);
  return {config};
}

const PyIkChain& chain_argument(py::handle value) {
  if (!py::isinstance(value, py::type::of<PyIkChain>())) {
    raise(PyExc_TypeError, "ik_model must be an instance of IkChain");
  }
  return value.cast<const PyIkChain&>();
}

/// Each target's quaternion is normalised before the solve; one too short for that
/// (the planner's bound, q·q < 1e-12) names no orientation and is refused.
void require_unit_rotations(const binding_kit::ArrayArgument& targets) {
  const std::span<const float> values = targets.values();
  for (std::size_t row = 0; row * 7 < values.size(); ++row) {
    const std::span<const float> q = values.subspan(row * 7 + 3, 4);
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] >= 1e-12f) continue;
    const std::string where = targets.per_world ? fmt::format(" of world {}", row) : std::string();
    raise(PyExc_ValueError, fmt::format("target_pose: the quaternion (i, j, k, w) {}{} cannot be normalised; "
                                        "give a unit quaternion",
                                        tarven_utils::text::debug(q), where));
  }
}

template <class Solver>
SolvedWorlds solve_checked(const Solver& solver, py::handle ik_model, py::handle data, py::handle target_pose) {
  const PyIkChain& chain = chain_argument(ik_model);
  const data::PySceneData& scene_data = chain.data_of(data);
  const std::size_t item[] = {7};
  const binding_kit::ArrayArgument targets = binding_kit::array_argument(target_pose, "target_pose", scene_data.shape(),
                                                                         item, binding_kit::Broadcast::OneForAll);
  if (!std::ranges::all_of(targets.values(), [](float x) { return std::isfinite(x); })) {
    raise(PyExc_ValueError, "target_pose: expected finite values (x, y, z, i, j, k, w), got NaN or infinity");
  }
  require_unit_rotations(targets);
  return solve_worlds(chain, scene_data, targets.values(), targets.per_world, solver.config);
}

template <class Solver>
py::array_t<float> solve(const Solver& solver, py::handle ik_model, py::handle data,
                         binding_kit::ArrayLikeArg target_pose) {
  return solve_checked(solver, ik_model, data, target_pose).rows;
}

/// "U{n}", n the longest reason name: one dtype whatever reasons a call meets.
std::string stop_reason_dtype() {
  using tarvensim_ik::utils::IkStopReason;
  std::size_t widest = 0;
  for (auto r = static_cast<int>(IkStopReason::Converged); r <= static_cast<int>(IkStopReason::Interrupted); ++r) {
    widest = std::max(widest, tarvensim_ik::utils::stop_reason_name(static_cast<IkStopReason>(r)).size());
  }
  return fmt::format("U{}", widest);
}

/// (rows, reasons): the reasons' names in a NumPy str array of the worlds' shape.
template <class Solver>
binding_kit::TypedArgument<"tuple[numpy.typing.NDArray[numpy.float32], numpy.typing.NDArray[numpy.str_]]">
solve_with_stop_reason(const Solver& solver, py::handle ik_model, py::handle data, binding_kit::ArrayLikeArg target_pose) {
  SolvedWorlds solved = solve_checked(solver, ik_model, data, target_pose);
  py::list names;
  for (const tarvensim_ik::utils::IkStopReason reason : solved.stop_reasons) {
    const std::string_view name = tarvensim_ik::utils::stop_reason_name(reason);
    names.append(py::str(name.data(), name.size()));
  }
  std::vector<py::ssize_t> world_shape(solved.rows.shape(), solved.rows.shape() + solved.rows.ndim() - 1);
  py::object reasons =
      py::module_::import("numpy").attr("array")(names, stop_reason_dtype()).attr("reshape")(py::tuple(py::cast(world_shape)));
  return py::make_tuple(std::move(solved.rows), std::move(reasons));
}

}  // namespace

void add_ik_solvers(py::module_& module) {
  binding_kit::class_<PyGaussNewtonSolver> gauss_newton(module, "GaussNewtonSolver", kGaussNewtonDoc);
  gauss_newton.def(py::init(&make_gauss_newton), py::arg("max_iter") = 100, py::arg("step_size") = 0.5,
                   py::arg("tolerance") = 1e-3, "GaussNewtonSolver(max_iter=100, step_size=0.5, tolerance=1e-3)");
  gauss_newton.def("solve", &solve<PyGaussNewtonSolver>, py::arg("ik_model"), py::arg("data"), py::arg("target_pose"),
                   kSolveDoc);
  gauss_newton.def("solve_with_stop_reason", &solve_with_stop_reason<PyGaussNewtonSolver>, py::arg("ik_model"),
                   py::arg("data"), py::arg("target_pose"), kSolveWithStopReasonDoc);

  binding_kit::class_<PyDlsSolver> dls(module, "DlsSolver", kDlsDoc);
  dls.def(py::init(&make_dls), py::arg("max_iter") = 100, py::arg("step_size") = 0.5, py::arg("tolerance") = 1e-3,
          py::arg("damping") = 1e-3, py::arg("adaptive_damping") = true,
          "DlsSolver(max_iter=100, step_size=0.5, tolerance=1e-3, damping=1e-3, adaptive_damping=True)");
  dls.def("solve", &solve<PyDlsSolver>, py::arg("ik_model"), py::arg("data"), py::arg("target_pose"), kSolveDoc);
  dls.def("solve_with_stop_reason", &solve_with_stop_reason<PyDlsSolver>, py::arg("ik_model"), py::arg("data"),
          py::arg("target_pose"), kSolveWithStopReasonDoc);
}

}  // namespace tarvensim_python::ik
