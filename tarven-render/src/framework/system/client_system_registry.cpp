/*
 * Lets the registered client systems add their commands to one shared frame. They run in the order
 * of the registry's list, which therefore decides the order of their commands within the frame.
 */
#include "tarven_render/framework/system/client_system_registry.hpp"

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarven_render::framework::system {

std::string SystemRegistryError::debug() const {
  const auto& duplicate = std::get<DuplicateSystemType>(value);
  return fmt::format("DuplicateSystemType {{ type_name: {} }}", tarven_utils::text::debug(duplicate.type_name));
}

void ClientSystemRegistry::flush(state::ClientStateRegistry& states, command::CommandList& frame) const {
  for (const std::unique_ptr<ClientSystem>& system : entries_) system->flush(states, frame);
}

}  // namespace tarven_render::framework::system
