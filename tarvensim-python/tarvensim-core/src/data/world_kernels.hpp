#pragma once

// What the batch members of SceneData do to one world.

#include <span>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python::data {

/// Copies `source` into `chunk`; lengths that differ fault.
void copy_whole(std::span<float> chunk, std::span<const float> source);

void read_dof_pos(std::span<float> chunk, const tarvensim_core::data::InstanceState& world);
void read_dof_vel(std::span<float> chunk, const tarvensim_core::data::InstanceState& world);
void read_actuator_ctrls(std::span<float> chunk, const tarvensim_core::data::InstanceState& world);

/// Writes validated DoF positions (a unit-quaternion check per ball joint).
void write_dof_pos(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& world,
                   std::span<const float> row);
/// Copies `row` into the DoF velocities from offset 0.
void write_dof_vel(tarvensim_core::data::InstanceState& world, std::span<const float> row);
/// Copies `row` into the actuator controls from offset 0.
void write_actuator_ctrls(tarvensim_core::data::InstanceState& world, std::span<const float> row);

/// Replaces the world by `initial`, writes `pos` and `vel` from offset 0 and, when
/// asked, recomputes its kinematics.
void reset_world(tarvensim_core::data::InstanceState& world, const tarvensim_core::model::Model& model,
                 const tarvensim_core::data::InstanceState& initial, std::span<const float> pos,
                 std::span<const float> vel, bool forward_kinematic);

}  // namespace tarvensim_python::data
