/*
 * Formats the duplicate-type error as text and raises a fault that names a state type which could
 * not be found.
 */
#include "tarven_render/framework/state/client_state_registry.hpp"

#include "tarven_utils/text.hpp"

namespace tarven_render::framework::state {

std::string StateRegistryError::debug() const {
  // std::get throws if the error holds another alternative.
  const auto& duplicate = std::get<DuplicateStateType>(value);
  return fmt::format("DuplicateStateType {{ type_name: {} }}", tarven_utils::text::debug(duplicate.type_name));
}

void fail_type_not_found(std::string_view type_name) {
  tarven_utils::fault(fmt::format("Type not found: {}", type_name));
}

}  // namespace tarven_render::framework::state
