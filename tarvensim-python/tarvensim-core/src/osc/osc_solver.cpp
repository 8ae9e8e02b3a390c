/*
 * Computes the joint torques that drive a chain's end effector toward a target pose, one result
 * row per world, and exposes this to Python as `OscSolver`. Construction checks the gains and
 * fixes them in the solver's settings; chain, targets and simulation data come with each `solve`
 * call. `solve` checks all its inputs first, then allocates the output and walks the worlds,
 * pairing each world's state with its target rows and its slice of the output. Bad gains and bad
 * inputs therefore raise before any torque is computed.
 */
#include "osc/osc_solver.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/finite_values.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/world_requirements.hpp"
#include "ik/argument_support.hpp"
#include "ik/ik_chain.hpp"
#include "internal/per_world.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "velkora_parallel/chunked_slice.hpp"
#include "velkora_parallel/parallel_zip.hpp"

namespace py = pybind11;

namespace tarvensim_python::osc {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::pipeline::forward::DofWorldAxes;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;
using tarvensim_osc::solver::OscSettings;

constexpr const char* kClassDoc = R"(Operational Space Controller Solver.

Pure functional interface - no internal state.
Users manage IkChain and targets themselves.

Args:
    control_ori (bool): Whether to control orientation. Default True.
    uncouple_pos_ori (bool): Whether to decouple position/orientation. Default True.
    kp (float or ndarray): Position/orientation gains: one for every axis, or shape (6,)
        in the order x, y, z, rx, ry, rz. Default 150.0.
    damping_ratio (float): Damping ratio for velocity gains. Default 1.0.
    nullspace_kp (float): Nullspace position gain. Default 10.0.)";

constexpr const char* kSolveDoc = R"(solve($self, chain, ee_target_pos, ee_target_ori, nullspace_joint_pos, data)
Compute joint torques to track end-effector target.

Args:
    chain (IkChain): The kinematic chain (user manages this).
    ee_target_pos (ndarray): Target position in world frame.
        Shape: ``(*data.shape, 3)`` [x, y, z]
    ee_target_ori (ndarray): Target orientation as axis-angle.
        Shape: ``(*data.shape, 3)`` [ax, ay, az]
    nullspace_joint_pos (ndarray): Target joint positions for nullspace control.
        Shape: ``(*data.shape, num_dof)``
    data (SceneData): Current simulation data.

Returns:
    ndarray: Joint torques. Shape: ``(*data.shape, num_dof)``.)";

/// A gain: finite and not negative (a negative gain pushes away from the target).
float checked_gain(float value, std::string_view name) {
  // Written as a negated `>=` so that NaN, for which every comparison is false, is refused too;
  // `isfinite` is what catches positive infinity.
  if (!(value >= 0.0f && std::isfinite(value))) {
    ik::raise(PyExc_ValueError, fmt::format("{} must be a finite number >= 0, got {}", name, value));
  }
  return value;
}

// Builds the solver from Python arguments, raising on the first one that fails its check. Settings
// start from the `OscSettings` defaults, and a `kp` of None leaves its gains at those defaults.
PyOscSolver make_solver(py::handle control_ori, py::handle uncouple_pos_ori, py::handle kp, py::handle damping_ratio,
                        py::handle nullspace_kp) {
  OscSettings settings;
  settings.control_ori = binding_kit::extract_bool(control_ori, "control_ori");
  settings.uncouple_pos_ori = binding_kit::extract_bool(uncouple_pos_ori, "uncouple_pos_ori");
  if (!kp.is_none()) {
    // One gain for all six axes (shape ()) or one per axis (shape (6,)); a number is
    // taken as float() takes one, and refused in its words.
    const std::size_t axes[] = {6};
    const binding_kit::HeldArray gains =
        binding_kit::float32_array(kp, "kp", binding_kit::Layout::CContiguous, binding_kit::Dtypes::AnyReal);
    // True for shape (6,), false for a single number. The two must be told apart before copying,
    // because a single number leaves only one float to read.
    const bool per_axis = binding_kit::check_shape(gains, "kp", axes, {}, binding_kit::Broadcast::OneForAll);
    const float* values = gains.data();
    // The return value is dropped on purpose: the check works by raising, and it covers every gain
    // before any is stored. So [150, 150, 150, -1, 150, 150] is refused whole.
    for (py::ssize_t i = 0; i < gains.size(); ++i) checked_gain(values[i], "kp");
    if (per_axis) {
      std::copy(values, values + 6, settings.kp.begin());
    } else {
      settings.kp.fill(values[0]);
    }
  }
  settings.damping_ratio = checked_gain(ik::extract_f32(damping_ratio, "damping_ratio"), "damping_ratio");
  settings.nullspace_kp = checked_gain(ik::extract_f32(nullspace_kp, "nullspace_kp"), "nullspace_kp");
  return {tarvensim_osc::solver::OscSolver(settings)};
}

// Solves all worlds of `data` in one call. The batch shape of `data` sets the leading dimensions
// of all three targets and of the result, and the chain's `num_dof_vel` sets the width of the
// posture rows and of the torque rows.
py::array_t<float> solve(const PyOscSolver& self, py::handle chain_arg, binding_kit::ArrayLikeArg target_pos,
                         binding_kit::ArrayLikeArg target_ori, binding_kit::ArrayLikeArg nullspace_pos,
                         binding_kit::SceneDataArg data) {
  const auto& chain = binding_kit::extract_instance<ik::PyIkChain>(chain_arg, "chain");
  const data::PySceneData& scene_data = chain.data_of(data);
  const std::size_t num_dof = chain.num_dof_vel;
  const std::vector<std::size_t> batch = scene_data.shape();
  const std::size_t vector_item[] = {3};
  const std::size_t posture_item[] = {num_dof};
  // Checked in this order, so that the first input of a wrong shape is reported.
  const auto positions =
      binding_kit::array_argument(target_pos, "ee_target_pos", batch, vector_item, binding_kit::Broadcast::PerWorldOnly);
  const auto orientations =
      binding_kit::array_argument(target_ori, "ee_target_ori", batch, vector_item, binding_kit::Broadcast::PerWorldOnly);
  const auto postures = binding_kit::array_argument(nullspace_pos, "nullspace_joint_pos", batch, posture_item,
                                                    binding_kit::Broadcast::PerWorldOnly);
  // Values are looked at only after all three shapes have passed, so a wrongly shaped posture is
  // reported ahead of a NaN in the position.
  binding_kit::require_finite_values(positions.array, "ee_target_pos");
  binding_kit::require_finite_values(orientations.array, "ee_target_ori");
  binding_kit::require_finite_values(postures.array, "nullspace_joint_pos");
  // The solve reads world state that earlier pipeline stages produce, so both requirements are
  // checked for every world before the loop starts.
  elements::require_in_every_world<DofWorldAxes>(scene_data, elements::needs_kinematics("OscSolver.solve"));
  elements::require_in_every_world<InertiaMatrixBiasForce>(scene_data, elements::needs_dynamics("OscSolver.solve"));
  // These views cut the flat arrays into one row per world without copying, so the arrays above
  // must stay alive until the loop ends.
  const velkora_parallel::ChunkedSlice<float> position_rows(positions.values(), 3);
  const velkora_parallel::ChunkedSlice<float> orientation_rows(orientations.values(), 3);
  const velkora_parallel::ChunkedSlice<float> posture_rows(postures.values(), num_dof);

  // For a batch of shape (2, 3) and 7 degrees of freedom the result has shape (2, 3, 7): 42
  // floats, cut below into 6 rows of 7. An empty batch shape gives a plain (7,) array.
  std::vector<std::size_t> shape = batch;
  shape.push_back(num_dof);
  py::array_t<float> torques(shape);
  // Points into the buffer of `torques`, so the loop writes its results straight into the array
  // that is returned.
  const std::span<float> memory(torques.mutable_data(), static_cast<std::size_t>(torques.size()));

  const tarvensim_hl::model::SceneTreeViewer viewer(chain.scene_model().model());
  const tarvensim_hl::model::chain::LinkChainRef ref{viewer, chain.chain};
  internal::CellReader reader(*scene_data.cell);
  // Output rows, worlds and target rows are matched by position, so all three must follow the
  // order of `scene_data.indices`. The callback writes only to its own `out` row; the solver and
  // `ref` are shared by all positions.
  internal::for_each_position(
      [&](std::span<float> out, const InstanceState& world, const auto& rows) {
        const auto& [position, orientation, posture] = rows;
        const Eigen::VectorXf result =
            self.solver
                .solve_axisangle(ref, Eigen::Vector3f(position[0], position[1], position[2]),
                                 Eigen::Vector3f(orientation[0], orientation[1], orientation[2]), posture, world)
                .torques;
        // The copy below trusts the solver's result length: a longer vector would run into the
        // next world's row or past the buffer, and a shorter one would leave entries unset.
        if (static_cast<std::size_t>(result.size()) != out.size()) {
          tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", result.size(),
                                          out.size()));
        }
        std::copy(result.data(), result.data() + result.size(), out.begin());
      },
      velkora_parallel::ChunkedSliceMut<float>(memory, num_dof),
      internal::ReadView(std::span(reader.worlds()), scene_data.indices),
      velkora_parallel::ParallelZip(position_rows, orientation_rows, posture_rows));
  return torques;
}

}  // namespace

// `kp` defaults to None rather than a number, which lets `make_solver` tell an omitted gain from a
// given one.
void add_osc_solver(py::module_& module) {
  binding_kit::class_<PyOscSolver> cls(module, "OscSolver", kClassDoc);
  cls.def(py::init(&make_solver), py::arg("control_ori") = true, py::arg("uncouple_pos_ori") = true,
          py::arg("kp") = py::none(), py::arg("damping_ratio") = 1.0, py::arg("nullspace_kp") = 10.0,
          "OscSolver(control_ori=True, uncouple_pos_ori=True, kp=None, damping_ratio=1.0, nullspace_kp=10.0)");
  cls.def("solve", &solve, py::arg("chain"), py::arg("ee_target_pos"), py::arg("ee_target_ori"),
          py::arg("nullspace_joint_pos"), py::arg("data"), kSolveDoc);
}

}  // namespace tarvensim_python::osc
