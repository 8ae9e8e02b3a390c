#pragma once

#include <string>
#include <variant>

namespace tarven_render::framework::system {

struct SystemRegistryError {
  /// A system of this type is registered already; the registry kept the first one.
  struct DuplicateSystemType {
    std::string type_name;
    bool operator==(const DuplicateSystemType&) const = default;
  };

  std::variant<DuplicateSystemType> value;

  bool operator==(const SystemRegistryError&) const = default;
  /// `DuplicateSystemType { type_name: "tarven_render::command::CommandQueueSyncSystem" }`
  std::string debug() const;
};

}  // namespace tarven_render::framework::system
