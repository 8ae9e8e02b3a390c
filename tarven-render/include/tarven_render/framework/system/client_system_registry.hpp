#pragma once

// The client systems in registration order, which is the order a flush runs them in and
// so the order of the commands of one frame.

#include <concepts>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_render/framework/system/system_registry_error.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::framework::system {

class ClientSystemRegistry {
public:
  /// Creates and appends an S; a second S is refused.
  template <class S>
    requires std::derived_from<S, ClientSystem> && std::default_initializable<S>
  std::expected<void, SystemRegistryError> register_system() {
    const std::type_index type(typeid(S));
    if (index_.contains(type)) {
      return std::unexpected(SystemRegistryError{
          SystemRegistryError::DuplicateSystemType{std::string(tarven_utils::type_name<S>())}});
    }
    entries_.push_back(std::make_unique<S>());
    index_.emplace(type, entries_.size() - 1);
    return {};
  }

  /// Runs every system's flush once, in registration order.
  void flush(state::ClientStateRegistry& states, command::CommandList& frame) const;

  std::size_t len() const { return entries_.size(); }

private:
  std::vector<std::unique_ptr<ClientSystem>> entries_;
  std::unordered_map<std::type_index, std::size_t> index_;
};

}  // namespace tarven_render::framework::system
