#pragma once

#include <string>
#include <variant>

namespace tarven_render::framework::state {

struct StateRegistryError {
  /// A state of this type is registered already; the registry kept the first one.
  struct DuplicateStateType {
    std::string type_name;
    bool operator==(const DuplicateStateType&) const = default;
  };

  std::variant<DuplicateStateType> value;

  bool operator==(const StateRegistryError&) const = default;
  /// `DuplicateStateType { type_name: "tarven_render::input::Input" }`
  std::string debug() const;
};

}  // namespace tarven_render::framework::state
