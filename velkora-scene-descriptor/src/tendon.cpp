#include "velkora_scene_descriptor/tendon.hpp"

namespace velkora_scene_descriptor::tendon {

using tools::name::NameModifyKind;

void JointTendon::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  for (auto& node : joints) tools::name::modify_name_with_kind(node.joint_name, kind, affix);
}

void TendonSet::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool keep_asset_names) {
  for (auto& tendon : joint_tendons) tendon.modify_name_with_kind(kind, affix, keep_asset_names);
}

}  // namespace velkora_scene_descriptor::tendon
