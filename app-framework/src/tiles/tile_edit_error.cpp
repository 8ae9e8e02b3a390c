#include "app_framework/tiles/tile_edit_error.hpp"

#include <fmt/format.h>

namespace app_framework::tiles {

std::string TileEditError::message() const {
  struct Text {
    std::string operator()(const UnknownTile& e) const { return fmt::format("{} is not in the tile map", to_string(e.tile)); }
    std::string operator()(const NotAContainer& e) const { return fmt::format("{} is not a container", to_string(e.tile)); }
    std::string operator()(const NotTabs& e) const { return fmt::format("{} is not a tab container", to_string(e.tile)); }
    std::string operator()(const NotAChild& e) const {
      return fmt::format("{} does not list {}", to_string(e.container), to_string(e.child));
    }
    std::string operator()(const MoveIntoItself& e) const {
      return fmt::format("{} cannot move into {}, which lies under it", to_string(e.moved), to_string(e.target));
    }
    std::string operator()(const RootCannotMove& e) const { return fmt::format("{} is the root and cannot move", to_string(e.root)); }
    std::string operator()(const NoPlace& e) const {
      return fmt::format("{} is neither the root nor in a container", to_string(e.tile));
    }
  };
  return std::visit(Text{}, kind_);
}

}  // namespace app_framework::tiles
