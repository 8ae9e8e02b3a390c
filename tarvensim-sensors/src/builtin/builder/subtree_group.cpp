/*
 * Lowers subtree sensor records into one batch, with a matching ApparentSensor for each record.
 * Every record names a link; its user index goes into the ApparentSensor, while the batch receives
 * the first low-level link that the link maps to. An unknown name or a mocap link stops the build
 * with an error.
 */
#include "tarvensim_sensors/builtin/builder/subtree_group.hpp"

#include <fmt/core.h>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_sensors/builtin/low/subtree.hpp"

namespace tarvensim_sensors::builtin::builder {

namespace vsd = velkora_scene_descriptor::sensor;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::model::link::LowLinkKind;
using tarvensim_sensors::model::ApparentSensor;
using tarvensim_sensors::model::SensedObject;
using tarvensim_sensors::model::SensedObjectKind;
using tarvensim_sensors::model::SensorKind;

namespace {

low::SubtreeSensor::Kind kind_of(vsd::SubtreeSensorType type) {
  switch (type) {
    case vsd::SubtreeSensorType::LinVel:
      return low::SubtreeSensor::Kind::LinVel;
    case vsd::SubtreeSensorType::AngMom:
      return low::SubtreeSensor::Kind::AngMom;
    // Com leaves the switch and shares the final return, which also gives a value outside the enum
    // a defined result.
    case vsd::SubtreeSensorType::Com:
      break;
  }
  return low::SubtreeSensor::Kind::Com;
}

}  // namespace

GroupResult BuildSensorGroup<vsd::SubtreeSensor>::build(std::vector<vsd::SubtreeSensor>& group,
                                                        SensorGroupContext& context) {
  // Takes the records out of the caller's vector up front, so it is empty afterwards whether the
  // build succeeds or fails.
  const std::vector<vsd::SubtreeSensor> records = std::move(group);
  group.clear();
  const auto& apparent = context.model.store().get<ApparentModel>();
  auto batch = std::make_unique<low::SubtreeSensorBatch>();
  LowerSensorGroup lowered;
  for (const vsd::SubtreeSensor& record : records) {
    const auto named = apparent.link_names.find(record.link);
    if (named == apparent.link_names.end()) return std::unexpected(fmt::format("invalid link name: {}", record.link));
    const auto& map = apparent.low_link_maps.at(named->second);
    // This check comes before map.first is used, so a mocap entry never supplies a link to the
    // batch.
    if (map.kind == LowLinkKind::Mocap) {
      return std::unexpected(std::string("attach sensor to a mocap link is not supported"));
    }
    // Must run before the add below, because num_sensors() then still gives the index the new
    // entry will occupy.
    lowered.sensors.push_back(ApparentSensor{SensedObject{SensedObjectKind::Link, named->second}, record.name,
                                             context.base_batch, batch->num_sensors(), SensorKind::Subtree});
    batch->add({map.first, kind_of(record.type_)});
  }
  lowered.batch = std::move(batch);
  std::vector<LowerSensorGroup> groups;
  groups.push_back(std::move(lowered));
  return groups;
}

}  // namespace tarvensim_sensors::builtin::builder
