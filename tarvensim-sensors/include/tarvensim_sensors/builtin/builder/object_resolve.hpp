#pragma once

// Named objects of a frame sensor (a link's own or inertial frame, a geometry, a
// site) resolved into where they sit, and the reference a frame sensor reports in.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/builtin/builder/resolve.hpp"
#include "tarvensim_sensors/builtin/low/sensor_reference.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"
#include "velkora_scene_descriptor/sensor/frame_sensor.hpp"

namespace tarvensim_sensors::builtin::builder {

/// An object found by name: the user link (or world) it is attached to, its pose
/// there (absent when it is the link's own frame) and the entry naming it.
struct ResolvedObject {
  Attachment attachment;
  std::optional<ObjectPose> pose;
  tarvensim_sensors::model::SensedObject sensed;
};

/// The model tables the resolution reads.
struct ObjectTables {
  const tarvensim_hl::model::apparent::ApparentModel& apparent;
  const tarvensim_sites::model::SiteModel& sites;
  const tarvensim_hl::model::link::ApparentLinkInertias& inertias;
};

/// - `LinkInertia`: the link, posed at its centre of mass with the principal axes of
///   its inertia about that point;
/// - `Link`: the link, no pose;
/// - `Geom`: the geometry's link (the world for a world geometry) and its pose,
///   absent when its rotation angle and every translation component are below 1e-6;
/// - `Site`: the site's link (or the world) and its pose, always present.
/// Unknown names fail with "invalid link name: {}", "Geom name: '{}' not found in the
/// model" or "invalid site name".
std::expected<ResolvedObject, std::string> resolve_obj_type_name(
    const ObjectTables& tables, const velkora_scene_descriptor::sensor::ObjectType& object);

/// The location of the sensed object (`resolve_loc`) and the reference: `World`,
/// `Local`, or for another object a sensor frame always appended to `frames` (a
/// mocap link fails with "sensor reference to a mocap link is not supported").
std::expected<std::pair<low::SensorLocation, low::SensorReference>, std::string> resolve_site_loc_and_ref(
    const ObjectTables& tables, const velkora_scene_descriptor::sensor::ObjectType& object,
    const velkora_scene_descriptor::sensor::FrameSensorRef& reference,
    std::vector<tarvensim_sensors::low::model::SensorFrame>& frames);

}  // namespace tarvensim_sensors::builtin::builder
