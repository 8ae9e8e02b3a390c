/*
 * Renames an actuator together with the name its target variant holds, whichever alternative is
 * active.
 */
#include "velkora_scene_descriptor/actuator.hpp"

namespace velkora_scene_descriptor::actuator {

// The lambda's explicit reference return matters: a deduced type would copy the string and leave
// the result dangling.
const std::string& ActuatorTarget::target_name() const {
  return std::visit([](const auto& target) -> const std::string& { return target.value; },
                    static_cast<const variant&>(*this));
}

std::string& ActuatorTarget::target_name() {
  return std::visit([](auto& target) -> std::string& { return target.value; }, static_cast<variant&>(*this));
}

void Actuator::modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  // Writes through the returned reference, so the stored target changes in place.
  tools::name::modify_name_with_kind(target.target_name(), kind, affix);
}

}  // namespace velkora_scene_descriptor::actuator
