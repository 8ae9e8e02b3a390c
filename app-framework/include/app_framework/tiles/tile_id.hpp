#pragma once

// The key of a tile in a tile map. Ids are handed out in increasing order, so the map
// (ordered by id) lists tiles in the order they were made.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace app_framework::tiles {

struct TileId {
  std::uint64_t value = 0;

  friend constexpr auto operator<=>(const TileId&, const TileId&) = default;
};

/// Debug form "TileId(<value>)", e.g. "TileId(12)".
std::string to_string(TileId id);

}  // namespace app_framework::tiles

template <>
struct std::hash<app_framework::tiles::TileId> {
  std::size_t operator()(app_framework::tiles::TileId id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};
