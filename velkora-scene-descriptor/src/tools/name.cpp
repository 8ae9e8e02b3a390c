#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::tools::name {

void modify_name_with_kind(std::string& name, NameModifyKind kind, std::string_view affix) {
  if (kind == NameModifyKind::Prefix) {
    name.insert(0, affix);
  } else {
    name.append(affix);
  }
}

void modify_name_with_kind(std::optional<std::string>& name, NameModifyKind kind, std::string_view affix) {
  if (name) modify_name_with_kind(*name, kind, affix);
}

}  // namespace velkora_scene_descriptor::tools::name
