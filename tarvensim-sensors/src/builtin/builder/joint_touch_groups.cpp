/*
 * Turns joint and touch sensor records into one low-level batch per sensor type, together with a
 * list of ApparentSensor entries that names what each one senses. Both build methods take over the
 * record vector, look names up in the model held by the context, and append one entry to
 * lowered.sensors and one to the batch for each record. The two entries are tied by index, so they
 * have to be added in step. The first record that fails ends the build with an error instead of a
 * partial group.
 */
#include "tarvensim_sensors/builtin/builder/joint_touch_groups.hpp"

#include <fmt/core.h>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/sites/site_model.hpp"
#include "tarvensim_sensors/builtin/builder/resolve.hpp"
#include "tarvensim_sensors/builtin/low/joint.hpp"
#include "tarvensim_sensors/builtin/low/touch.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace vsd = velkora_scene_descriptor::sensor;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_sensors::low::model::SensorComputeFlags;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::SensedObject;
using tarvensim_sensors::model::SensedObjectKind;
using tarvensim_sensors::model::SensorKind;

namespace {

/// The colliders of the given geometries, each geometry's range in ascending order.
void append_colliders(const ApparentModel& apparent, std::uint64_t geom, std::vector<std::uint64_t>& out) {
  const auto& map = apparent.geom_low_maps.at(geom);
  for (std::uint64_t c = 0; c < map.collider_count; ++c) out.push_back(map.first_collider + c);
}

// With a link, gathers the colliders of that link's geometries; without one, those of the
// geometries that have no owner. The result can be empty, for instance for a link with no
// geometry.
std::vector<std::uint64_t> site_colliders(const ApparentModel& apparent, std::optional<std::uint64_t> link) {
  std::vector<std::uint64_t> colliders;
  if (link) {
    for (const std::uint64_t geom : apparent.links.at(*link).geoms) append_colliders(apparent, geom, colliders);
  } else {
    for (std::uint64_t geom = 0; geom < apparent.geoms.size(); ++geom) {
      if (!apparent.geoms[geom].owner) append_colliders(apparent, geom, colliders);
    }
  }
  return colliders;
}

}  // namespace

GroupResult BuildSensorGroup<vsd::JointSensor>::build(std::vector<vsd::JointSensor>& group,
                                                      SensorGroupContext& context) {
  // The caller's vector is emptied before any record is checked, so after an error the records
  // cannot be read from it again.
  const std::vector<vsd::JointSensor> records = std::move(group);
  group.clear();
  const auto& apparent = context.model.store().get<ApparentModel>();
  auto batch = std::make_unique<low::JointSensorBatch>();
  LowerSensorGroup lowered;
  for (const vsd::JointSensor& record : records) {
    const auto named = apparent.joint_names.find(record.joint);
    if (named == apparent.joint_names.end()) {
      return std::unexpected(fmt::format("Joint name: '{}' not found in the model", record.joint));
    }
    const auto& joint = apparent.joints.at(named->second);
    // low_joint is dereferenced below when the batch entry is made, so a joint without one has to
    // be turned away here.
    if (!joint.low_joint) {
      return std::unexpected(fmt::format("Joint '{}' belongs to a floating base and cannot carry a joint sensor",
                                         record.joint));
    }
    // num_sensors() is read before add, so it is the index the new batch entry is about to take: 0
    // for the first record, 1 for the second. Swapping the two calls would put every index off by
    // one.
    lowered.sensors.push_back(ApparentSensor{SensedObject{SensedObjectKind::Joint, named->second}, record.name,
                                             context.base_batch, batch->num_sensors(), SensorKind::Joint});
    // Any type other than JointPos becomes JointVel, so a new enum value needs its own case here.
    batch->add({*joint.low_joint, record.type_ == vsd::JointSensorType::JointPos ? low::JointSensor::Kind::JointPos
                                                                                  : low::JointSensor::Kind::JointVel});
  }
  lowered.batch = std::move(batch);
  std::vector<LowerSensorGroup> groups;
  groups.push_back(std::move(lowered));
  return groups;
}

GroupResult BuildSensorGroup<vsd::TouchSensor>::build(std::vector<vsd::TouchSensor>& group,
                                                      SensorGroupContext& context) {
  const std::vector<vsd::TouchSensor> records = std::move(group);
  group.clear();
  const auto& apparent = context.model.store().get<ApparentModel>();
  const auto& sites = context.model.store().get<tarvensim_sites::model::SiteModel>();
  auto batch = std::make_unique<low::TouchSensorBatch>();
  LowerSensorGroup lowered;
  for (const vsd::TouchSensor& record : records) {
    const auto named = sites.name_to_index.find(record.site);
    if (named == sites.name_to_index.end()) return std::unexpected(std::string("invalid site name"));
    const auto& site = sites.sites.at(named->second);
    // May append a frame to context.frames; the location then holds that frame's index. A site on
    // a mocap link comes back as an error.
    auto location = resolve_loc(apparent.low_link_maps, site.link,
                                ObjectPose{site.local_rotation, site.descriptor.position}, context.frames);
    if (!location) return std::unexpected(location.error());
    // Flags accumulate over the batch: a single site that needs its own frame makes the whole
    // batch ask for frame transforms, while sites lying on a link origin ask for contacts only.
    batch->flags |= location->tag == low::SensorLocation::Tag::Frame
                        ? SensorComputeFlags::CONTACTS | SensorComputeFlags::FRAME_TRANSFORMS
                        : SensorComputeFlags::CONTACTS;
    lowered.sensors.push_back(ApparentSensor{SensedObject{SensedObjectKind::Site, named->second}, record.name,
                                             context.base_batch, batch->num_sensors(), SensorKind::Touch});
    // The colliders are chosen by the site's user link, whereas the location refers to the
    // low-level link or frame.
    batch->add({*location, site_colliders(apparent, site.link), site.descriptor.size,
                static_cast<std::uint8_t>(site.descriptor.shape)});
  }
  lowered.batch = std::move(batch);
  std::vector<LowerSensorGroup> groups;
  groups.push_back(std::move(lowered));
  return groups;
}

}  // namespace tarvensim_sensors::builtin::builder
