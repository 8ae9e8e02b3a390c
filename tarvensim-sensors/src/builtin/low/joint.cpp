/*
 * Copies one scalar per joint sensor, the joint's position or its velocity, out of the step's
 * DofKinematics into the sensor's single slot of the batch values.
 */
#include "tarvensim_sensors/builtin/low/joint.hpp"

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace tarvensim_sensors::builtin::low {

void JointSensorBatch::compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const {
  const auto& scene = ctx.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto* dofs = ctx.data.try_get<tarvensim_core::data::kinematics::DofKinematics>();
  if (dofs == nullptr) tarven_utils::fault("DofKinematics is required");
  for (std::uint64_t i = 0; i < sensors.size(); ++i) {
    const auto [start, end] = get_sensor_value_range(i);
    if (end - start != 1) tarven_utils::fault("joint sensor must have exactly one value");
    const auto& joint = scene.joints.joints.at(sensors[i].joint);
    // Positions and velocities have separate start indices, so one must not be used for the other
    // array. Just the first entry at the start is read, and a kind other than JointPos reads the
    // velocity.
    ctx.values[start] = sensors[i].kind == JointSensor::Kind::JointPos ? dofs->dof_pos.at(joint.dof_pos_start)
                                                                      : dofs->dof_vel.at(joint.dof_vel_start);
  }
}

}  // namespace tarvensim_sensors::builtin::low
