#pragma once

// Why an edit of a tile tree was refused; a refused edit changes nothing.

#include <string>
#include <variant>

#include "app_framework/tiles/tile_id.hpp"

namespace app_framework::tiles {

struct UnknownTile {
  TileId tile;
};
struct NotAContainer {
  TileId tile;
};
struct NotTabs {
  TileId tile;
};
struct NotAChild {
  TileId container, child;
};
/// The target lies under the moved tile (or is it): the move would make a cycle.
struct MoveIntoItself {
  TileId moved, target;
};
/// The root has no parent to leave.
struct RootCannotMove {
  TileId root;
};
/// The tile is neither the root nor listed by a container, so nothing can go beside it.
struct NoPlace {
  TileId tile;
};

class TileEditError {
public:
  using Kind = std::variant<UnknownTile, NotAContainer, NotTabs, NotAChild, MoveIntoItself, RootCannotMove, NoPlace>;

  TileEditError(Kind kind) : kind_(kind) {}
  const Kind& kind() const { return kind_; }
  std::string message() const;

private:
  Kind kind_;
};

}  // namespace app_framework::tiles
