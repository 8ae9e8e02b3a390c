#pragma once

// The inner tiles of a tile tree. Tabs shows one child at a time under a tab bar; Linear
// lays its children side by side (horizontal) or stacked (vertical), each taking its
// share of the length; Grid places them in rows of cells.

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "app_framework/tiles/tile_id.hpp"

namespace app_framework::tiles {

enum class LinearDirection { Horizontal, Vertical };
enum class ContainerKind { Tabs, Horizontal, Vertical, Grid };

/// "Tabs", "Horizontal", "Vertical" or "Grid".
std::string_view kind_name(ContainerKind kind);

struct Tabs {
  std::vector<TileId> children;
  /// The child shown; kept among the children by every edit (none only when empty).
  std::optional<TileId> active;
};

struct Linear {
  LinearDirection direction = LinearDirection::Horizontal;
  std::vector<TileId> children;
  /// Explicit shares of the length; a child without one counts 1.
  std::map<TileId, float> shares;

  float share(TileId child) const;
};

struct GridLayout {
  /// The number of columns; 0 chooses ⌈√n⌉ for n children.
  std::size_t columns = 0;
};

struct Grid {
  /// Cells in row-major order; an empty cell holds nothing.
  std::vector<std::optional<TileId>> children;
  GridLayout layout;
};

class Container {
public:
  Container(Tabs tabs) : value_(std::move(tabs)) {}
  Container(Linear linear) : value_(std::move(linear)) {}
  Container(Grid grid) : value_(std::move(grid)) {}

  /// Tabs with the first child active.
  static Container tabs(std::vector<TileId> children);
  static Container linear(LinearDirection direction, std::vector<TileId> children);
  static Container grid(std::vector<TileId> children);

  ContainerKind kind() const;
  /// The children in order (a grid's occupied cells).
  std::vector<TileId> children() const;
  std::size_t num_children() const;
  bool is_empty() const { return num_children() == 0; }
  bool has_child(TileId child) const;
  /// Position among children().
  std::optional<std::size_t> index_of(TileId child) const;

  /// Inserts `child` at `index` (clamped to the end) of children(); a linear child gets
  /// `share` (none: no explicit share). A tab container activates it when it had no active tab.
  void insert_child(std::size_t index, TileId child, std::optional<float> share = {});
  void add_child(TileId child) { insert_child(num_children(), child); }
  /// Takes every listing of `child` out (a grid's cell with it); false when it was not listed.
  bool remove_child(TileId child);
  /// Puts `replacement` where `old_child` was, with its share and active state.
  bool replace_child(TileId old_child, TileId replacement);
  /// Makes `child` the active tab; false when this is no tab container listing it.
  bool set_active(TileId child);

  Tabs* as_tabs() { return std::get_if<Tabs>(&value_); }
  const Tabs* as_tabs() const { return std::get_if<Tabs>(&value_); }
  Linear* as_linear() { return std::get_if<Linear>(&value_); }
  const Linear* as_linear() const { return std::get_if<Linear>(&value_); }
  Grid* as_grid() { return std::get_if<Grid>(&value_); }
  const Grid* as_grid() const { return std::get_if<Grid>(&value_); }

private:
  /// An active tab that is no longer a child gives way to the first child.
  void keep_active_valid();

  std::variant<Tabs, Linear, Grid> value_;
};

}  // namespace app_framework::tiles
