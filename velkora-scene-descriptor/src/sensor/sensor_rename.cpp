// Renaming of single sensors: the sensor's own name when present and every name by
// which it refers to a link, joint, geometry or site, so references follow their
// renamed targets. The flag for asset names has no effect: sensors name no asset.

#include "velkora_scene_descriptor/sensor/contact_sensor.hpp"
#include "velkora_scene_descriptor/sensor/frame_sensor.hpp"
#include "velkora_scene_descriptor/sensor/lidar_sensor.hpp"
#include "velkora_scene_descriptor/sensor/simple_sensors.hpp"

namespace velkora_scene_descriptor::sensor {

using tools::name::NameModifyKind;

std::string& ObjectType::object_name() {
  return std::visit([](auto& object) -> std::string& { return object.value; }, static_cast<variant&>(*this));
}

const std::string& ObjectType::object_name() const {
  return std::visit([](const auto& object) -> const std::string& { return object.value; },
                    static_cast<const variant&>(*this));
}

void FrameSensor::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(object_type.object_name(), kind, affix);
  if (auto* reference = std::get_if<ObjectFrame>(&ref_frame)) {
    tools::name::modify_name_with_kind(reference->value.object_name(), kind, affix);
  }
}

void JointSensor::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(joint, kind, affix);
}

void SubtreeSensor::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(link, kind, affix);
}

void TouchSensor::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(site, kind, affix);
}

void ContactSensor::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  std::visit(
      [&](auto& pair) {
        tools::name::modify_name_with_kind(pair.a, kind, affix);
        tools::name::modify_name_with_kind(pair.b, kind, affix);
      },
      static_cast<ContactMatch::variant&>(match_));
}

void LidarSensor::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(site, kind, affix);
}

}  // namespace velkora_scene_descriptor::sensor
