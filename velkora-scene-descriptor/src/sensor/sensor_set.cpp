#include "velkora_scene_descriptor/sensor.hpp"

namespace velkora_scene_descriptor::sensor {

void SensorSet::modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names) {
  auto rename_all = [&](auto& sensors) {
    for (auto& sensor : sensors) sensor.modify_name_with_kind(kind, affix, keep_asset_names);
  };
  rename_all(subtree);
  rename_all(frame);
  rename_all(joint);
  rename_all(touch);
  rename_all(contact);
  rename_all(lidar);
}

tarven_utils::merge::MergeResult merge(SensorSet& self, SensorSet other, tarven_utils::merge::MergeMode mode) {
  using tarven_utils::merge::merge;
  // Lists never conflict, so the results carry nothing.
  (void)merge(self.subtree, std::move(other.subtree), mode);
  (void)merge(self.frame, std::move(other.frame), mode);
  (void)merge(self.joint, std::move(other.joint), mode);
  (void)merge(self.touch, std::move(other.touch), mode);
  (void)merge(self.contact, std::move(other.contact), mode);
  (void)merge(self.lidar, std::move(other.lidar), mode);
  return {};
}

}  // namespace velkora_scene_descriptor::sensor
