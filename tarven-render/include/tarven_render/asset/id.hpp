#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace tarven_render::asset {

/// The id of an asset in its client set, typed by the asset kind.
template <class A>
struct Id {
  std::uint64_t id = 0;

  auto operator<=>(const Id&) const = default;
  /// `Id { id: 3 }`
  std::string debug() const { return fmt::format("Id {{ id: {} }}", id); }
};

}  // namespace tarven_render::asset
