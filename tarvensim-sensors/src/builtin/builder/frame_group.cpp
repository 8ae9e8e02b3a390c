/*
 * Splits the scene's frame sensors into two batches: linear acceleration goes to the dynamics
 * batch, the other types to the kinematics batch. For either one the record's object and reference
 * frame are resolved to a location and a reference, and an entry is filed with the sensor's place
 * in its batch. The first object or frame that cannot be resolved ends the build with its error.
 */
#include "tarvensim_sensors/builtin/builder/frame_group.hpp"

#include "tarvensim_sensors/builtin/builder/object_resolve.hpp"
#include "tarvensim_sensors/builtin/low/site.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace vsd = velkora_scene_descriptor::sensor;
using tarvensim_sensors::low::model::SensorComputeFlags;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::SensorKind;

GroupResult BuildSensorGroup<vsd::FrameSensor>::build(std::vector<vsd::FrameSensor>& group,
                                                      SensorGroupContext& context) {
  const std::vector<vsd::FrameSensor> records = std::move(group);
  group.clear();
  const auto& store = context.model.store();
  const ObjectTables tables{store.get<tarvensim_hl::model::apparent::ApparentModel>(),
                            store.get<tarvensim_sites::model::SiteModel>(),
                            store.get<tarvensim_hl::model::link::ApparentLinkInertias>()};
  // Both batches are created and returned even if one stays empty, which keeps the batch numbers
  // below fixed.
  auto kinematics = std::make_unique<low::SiteKinematicsSensorBatch>();
  auto dynamics = std::make_unique<low::SiteDynamicsSensorBatch>();
  LowerSensorGroup kinematic_group, dynamic_group;
  for (const vsd::FrameSensor& record : records) {
    const auto sensed = resolve_obj_type_name(tables, record.object_type);
    if (!sensed) return std::unexpected(sensed.error());
    const auto resolved = resolve_site_loc_and_ref(tables, record.object_type, record.ref_frame, context.frames);
    if (!resolved) return std::unexpected(resolved.error());
    const auto [location, reference] = *resolved;
    if (record.sensor_type == vsd::FrameSensorType::FrameLinAcc) {
      // The dynamics group is returned second, hence base + 1: with base 0, kinematic sensors
      // carry batch 0 and accelerations batch 1. The index is read before `add`, so it is the new
      // sensor's own.
      dynamic_group.sensors.push_back(ApparentSensor{sensed->sensed, record.name, context.base_batch + 1,
                                                     dynamics->num_sensors(), SensorKind::Frame});
      dynamics->add({location, reference});
      continue;
    }
    using Kind = low::SiteKinematicsSensor::Kind;
    Kind kind = Kind::FramePos;
    switch (record.sensor_type) {
      case vsd::FrameSensorType::FramePos: kind = Kind::FramePos; break;
      case vsd::FrameSensorType::FrameQuat: kind = Kind::FrameQuat; break;
      case vsd::FrameSensorType::FrameLinVel: kind = Kind::FrameLinVel; break;
      case vsd::FrameSensorType::FrameAngVel: kind = Kind::FrameAngVel; break;
      case vsd::FrameSensorType::XAxis: kind = Kind::XAxis; break;
      case vsd::FrameSensorType::YAxis: kind = Kind::YAxis; break;
      case vsd::FrameSensorType::ZAxis: kind = Kind::ZAxis; break;
      // Not reached, as accelerations have already left the loop body; the case keeps the switch
      // complete.
      case vsd::FrameSensorType::FrameLinAcc: break;
    }
    const bool velocity = kind == Kind::FrameLinVel || kind == Kind::FrameAngVel;
    // The flags gather over the batch's sensors, so a single velocity sensor is enough to request
    // transforms and both kinds of velocities. Positions, orientations and axes need the
    // transforms only.
    kinematics->flags |= velocity ? SensorComputeFlags::FRAME_TRANSFORMS | SensorComputeFlags::FRAME_LOCAL_VELOCITIES |
                                        SensorComputeFlags::FRAME_GLOBAL_VELOCITIES
                                  : SensorComputeFlags::FRAME_TRANSFORMS;
    kinematic_group.sensors.push_back(ApparentSensor{sensed->sensed, record.name, context.base_batch,
                                                     kinematics->num_sensors(), SensorKind::Frame});
    kinematics->add({location, reference, kind});
  }
  kinematic_group.batch = std::move(kinematics);
  dynamic_group.batch = std::move(dynamics);
  std::vector<LowerSensorGroup> groups;
  // This order must match the batch numbers given out above, kinematics first.
  groups.push_back(std::move(kinematic_group));
  groups.push_back(std::move(dynamic_group));
  return groups;
}

}  // namespace tarvensim_sensors::builtin::builder
