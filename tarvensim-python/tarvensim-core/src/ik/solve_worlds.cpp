#include "ik/solve_worlds.hpp"

#include <cmath>

#include <fmt/core.h>

#include "binding_kit/signal_watch.hpp"
#include "internal/batch_view.hpp"
#include "internal/per_world.hpp"
#include "internal/scene_data_cell.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "velkora_parallel/chunked_slice.hpp"

namespace py = pybind11;

namespace tarvensim_python::ik {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_hl::model::chain::LinkChainRef;

constexpr std::size_t kPoseSize = 7;

tarvensim_ik::utils::IkResult run(const LinkChainRef& chain, std::span<const float> start,
                                  const tarvensim_ik::utils::PluckerTransform& base,
                                  const tarvensim_ik::utils::IkTarget& target,
                                  const tarvensim_ik::damped_least_squares::DlsConfig& config,
                                  tarvensim_ik::utils::Pools& pools, const tarvensim_ik::StopCheck& stop) {
  return tarvensim_ik::damped_least_squares::damped_least_squares_ik(chain, start, base, target, config, pools, stop);
}

tarvensim_ik::utils::IkResult run(const LinkChainRef& chain, std::span<const float> start,
                                  const tarvensim_ik::utils::PluckerTransform& base,
                                  const tarvensim_ik::utils::IkTarget& target,
                                  const tarvensim_ik::gauss_newton::GaussNewtonConfig& config,
                                  tarvensim_ik::utils::Pools& pools, const tarvensim_ik::StopCheck& stop) {
  return tarvensim_ik::gauss_newton::gauss_newton_ik(chain, start, base, target, config, pools, stop);
}

/// Position as given, orientation divided by its Euclidean length.
tarvensim_ik::utils::IkTarget target_of(std::span<const float> pose) {
  if (pose.size() < kPoseSize) {
    tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", kPoseSize, pose.size()));
  }
  const float length = std::sqrt(pose[3] * pose[3] + pose[4] * pose[4] + pose[5] * pose[5] + pose[6] * pose[6]);
  tarvensim_ik::utils::IkTarget target;
  target.position = Eigen::Vector3f(pose[0], pose[1], pose[2]);
  target.orientation = Eigen::Quaternionf(pose[6] / length, pose[3] / length, pose[4] / length, pose[5] / length);
  return target;
}

/// One world: solve from its chain positions, write (iterations, residual, positions…)
/// and return why the solve ended.
template <class Config>
tarvensim_ik::utils::IkStopReason solve_world(std::span<float> row, const LinkChainRef& chain, const InstanceState& world,
                 std::span<const float> pose, const Config& config, const tarvensim_ik::StopCheck& stop) {
  auto& pools = tarven_utils::mem::MEM_POOL();
  const auto& positions = world.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos;
  auto start =
      tarven_utils::mem::object::ObjectPools::take_sized<std::vector<float>>(pools, chain.chain.dof_pos_indices.size());
  for (std::size_t i = 0; i < start->size(); ++i) {
    (*start)[i] = tarven_utils::at_checked(positions, chain.chain.dof_pos_indices[i]);
  }
  const tarvensim_ik::utils::IkResult result =
      run(chain, *start, chain.get_base_link_transform(world), target_of(pose), config, pools, stop);
  if (result.dof_pos->size() + 2 != row.size()) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}",
                                    result.dof_pos->size() + 2, row.size()));
  }
  row[0] = static_cast<float>(result.iterations);
  row[1] = result.residual;
  std::ranges::copy(*result.dof_pos, row.begin() + 2);
  return result.stop_reason;
}

/// The rows are written without the interpreter lock; a signal handler that raises ends
/// every world's solve at its next iteration and its exception is thrown here.
template <class Config>
SolvedWorlds solve_all(const PyIkChain& chain, const data::PySceneData& data, std::span<const float> targets,
                             bool per_world, const Config& config) {
  const tarvensim_hl::model::SceneTreeViewer viewer(chain.scene_model().model());
  const LinkChainRef ref{viewer, chain.chain};
  const std::size_t row_size = chain.num_dof_pos + 2;
  std::vector<std::size_t> shape = data.shape();
  shape.push_back(row_size);
  py::array_t<float> result(shape);
  const std::span<float> memory(result.mutable_data(), static_cast<std::size_t>(result.size()));
  std::vector<tarvensim_ik::utils::IkStopReason> reasons(data.num_selected());
  // Each world writes its own row and, at the row's index, its own reason.
  const auto record = [&](std::span<float> row, tarvensim_ik::utils::IkStopReason reason) {
    reasons.at(static_cast<std::size_t>(row.data() - memory.data()) / row_size) = reason;
  };
  binding_kit::SignalWatch watch;
  const tarvensim_ik::StopCheck stop = watch.check();
  // Taken while the lock is held, so that no writer comes between them and the solve.
  const internal::CellReader reader(*data.cell, internal::ReaderUse::IkSolve);
  const model::UnlockedModelUse in_use(chain.scene_model());
  const auto solve = [&] {
    const internal::ReadView worlds(std::span(reader.worlds()), data.indices);
    const velkora_parallel::ChunkedSliceMut<float> rows(memory, row_size);
    if (per_world) {
      internal::for_each_position(
          [&](std::span<float> row, const InstanceState& world, std::span<const float> pose) {
            record(row, solve_world(row, ref, world, pose, config, stop));
          },
          rows, worlds, velkora_parallel::ChunkedSlice<float>(targets, kPoseSize));
    } else {
      internal::for_each_position(
          [&](std::span<float> row, const InstanceState& world) {
            record(row, solve_world(row, ref, world, targets, config, stop));
          },
          rows, worlds);
    }
  };
  // One world is solved on the calling thread, which polls through `stop`; more go to
  // the worker pool, which the calling thread could only wait for.
  if (data.num_selected() > 1) {
    binding_kit::run_released_aside(watch, solve);
  } else {
    binding_kit::run_released(solve);
  }
  watch.rethrow();
  return {std::move(result), std::move(reasons)};
}

}  // namespace

SolvedWorlds solve_worlds(const PyIkChain& chain, const data::PySceneData& data, std::span<const float> targets,
                                bool per_world, const tarvensim_ik::damped_least_squares::DlsConfig& config) {
  return solve_all(chain, data, targets, per_world, config);
}

SolvedWorlds solve_worlds(const PyIkChain& chain, const data::PySceneData& data, std::span<const float> targets,
                                bool per_world, const tarvensim_ik::gauss_newton::GaussNewtonConfig& config) {
  return solve_all(chain, data, targets, per_world, config);
}

}  // namespace tarvensim_python::ik
