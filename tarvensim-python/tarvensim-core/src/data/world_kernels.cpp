/*
 * Copies DoF positions, velocities and actuator controls between flat float rows and the state of
 * one world. The readers demand equal lengths, while the velocity and control writers accept a
 * shorter row and fill from the start. A broken length or a missing data module is a fault, so
 * callers check user input beforehand.
 */
#include "data/world_kernels.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvensim_python::data {

namespace {

using tarvensim_actuator::low::data::ActuatorData;
using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::data::InstanceState;

// Finds the world's `T` for writing and faults when there is none, so callers use the result
// without a null test. The reference points into `world`.
template <class T>
T& module_of(InstanceState& world) {
  T* found = world.try_get_mut<T>();
  if (found == nullptr) tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<T>());
  return *found;
}

/// Copies `source` to the start of `target`; a longer source is the range fault.
void copy_into(std::vector<float>& target, std::span<const float> source) {
  if (source.size() > target.size()) {
    tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", source.size(),
                                    target.size()));
  }
  std::ranges::copy(source, target.begin());
}

}  // namespace

void copy_whole(std::span<float> chunk, std::span<const float> source) {
  if (chunk.size() != source.size()) {
    tarven_utils::fault(fmt::format("source slice length ({}) does not match destination slice length ({})",
                                    source.size(), chunk.size()));
  }
  std::ranges::copy(source, chunk.begin());
}

void read_dof_pos(std::span<float> chunk, const InstanceState& world) {
  copy_whole(chunk, world.get<DofKinematics>().dof_pos);
}

void read_dof_vel(std::span<float> chunk, const InstanceState& world) {
  copy_whole(chunk, world.get<DofKinematics>().dof_vel);
}

void read_actuator_ctrls(std::span<float> chunk, const InstanceState& world) {
  copy_whole(chunk, world.get<ActuatorData>().ctrls);
}

// Setters validate rows beforehand, so a refusal by the world here is a fault and not a
// ValueError.
void write_dof_pos(const tarvensim_core::model::Model& model, InstanceState& world, std::span<const float> row) {
  if (auto written = world.set_dof_pos(model, row); !written) tarven_utils::fault(written.error().message());
}

// A row shorter than the velocities leaves the rest as they were: 2 values into 6 change only the
// first two.
void write_dof_vel(InstanceState& world, std::span<const float> row) {
  copy_into(module_of<DofKinematics>(world).dof_vel, row);
}

void write_actuator_ctrls(InstanceState& world, std::span<const float> row) {
  auto& ctrls = module_of<ActuatorData>(world).ctrls;
  // Must precede the copy, which does not check the room in its target.
  tarven_utils::check(row.size() <= ctrls.size(), "offset + ctrls.len() <= self.ctrls.len()");
  std::ranges::copy(row, ctrls.begin());
}

void reset_world(InstanceState& world, const tarvensim_core::model::Model& model, const InstanceState& initial,
                 std::span<const float> pos, std::span<const float> vel, bool forward_kinematic) {
  // The order matters: this assignment would wipe positions written earlier, and forward
  // kinematics has to see the new ones. `copy_into` does not check quaternions, so `pos` must
  // already be valid.
  world = initial;
  auto& kinematics = module_of<DofKinematics>(world);
  copy_into(kinematics.dof_pos, pos);
  copy_into(kinematics.dof_vel, vel);
  if (forward_kinematic) tarvensim::simulator::forward_kinematic(model, world);
}

}  // namespace tarvensim_python::data
