/*
 * Formats a tile id as text, such as TileId(7).
 */
#include "app_framework/tiles/tile_id.hpp"

#include <fmt/format.h>

namespace app_framework::tiles {

std::string to_string(TileId id) { return fmt::format("TileId({})", id.value); }

}  // namespace app_framework::tiles
