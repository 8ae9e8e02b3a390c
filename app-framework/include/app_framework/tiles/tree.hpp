#pragma once

// A tile tree: a tile map, an optional root and an id fixed by the caller (it seeds the
// GUI ids, so it must be the same every run and differ between trees shown together).
// Tiles the root no longer reaches are garbage until gc() drops them; a root that is no
// longer in the map counts as none.

#include <algorithm>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_framework/tiles/simplification.hpp"
#include "app_framework/tiles/tiles.hpp"

namespace app_framework::tiles {

/// Where a tile goes beside another.
enum class Side { Left, Right, Top, Bottom };

template <class Pane>
class Tree {
public:
  using Edit = std::expected<void, TileEditError>;

  explicit Tree(std::string id) : id(std::move(id)) {}
  Tree(std::string id, Tiles<Pane> tiles, std::optional<TileId> root)
      : id(std::move(id)), root(root), tiles(std::move(tiles)) {}

  /// One tab container holding the panes, the first active.
  static Tree new_tabs(std::string id, std::vector<Pane> panes) {
    return make(std::move(id), std::move(panes), [](Tiles<Pane>& t, std::vector<TileId> c) { return t.insert_tab_tile(c); });
  }
  static Tree new_horizontal(std::string id, std::vector<Pane> panes) {
    return make(std::move(id), std::move(panes), [](Tiles<Pane>& t, std::vector<TileId> c) { return t.insert_horizontal_tile(c); });
  }
  static Tree new_vertical(std::string id, std::vector<Pane> panes) {
    return make(std::move(id), std::move(panes), [](Tiles<Pane>& t, std::vector<TileId> c) { return t.insert_vertical_tile(c); });
  }
  static Tree new_grid(std::string id, std::vector<Pane> panes) {
    return make(std::move(id), std::move(panes), [](Tiles<Pane>& t, std::vector<TileId> c) { return t.insert_grid_tile(c); });
  }

  std::optional<TileId> root_tile() const { return root && tiles.contains(*root) ? root : std::nullopt; }

  /// Whether the tile was drawn in the last frame.
  bool is_active(TileId tile) const { return active_tiles.contains(tile); }
  /// The tiles of the map that the last frame did not draw, in map order.
  std::vector<TileId> inactive_tiles() const {
    std::vector<TileId> inactive;
    for (const auto& entry : tiles)
      if (!is_active(entry.first)) inactive.push_back(entry.first);
    return inactive;
  }

  /// Moves `moved` into `container` at `index` of its children once `moved` is out of
  /// them (none: the end). A tab container makes it active; a linear container gives it
  /// the share it had there, or that of the child it lands beside.
  Edit move_tile_to_container(TileId moved, TileId container_id, std::optional<std::size_t> index = {}) {
    if (auto checked = check_move(moved, container_id); !checked) return checked;
    const Container* target = tiles.get_container(container_id);
    if (!target) return std::unexpected(TileEditError(NotAContainer{container_id}));
    std::optional<float> share;
    if (const Linear* linear = target->as_linear()) {
      std::vector<TileId> rest = linear->children;
      std::erase(rest, moved);
      const std::size_t at = std::min(index.value_or(rest.size()), rest.size());
      const bool own = std::ranges::find(linear->children, moved) != linear->children.end();
      const TileId from = own || rest.empty() ? moved : rest[at < rest.size() ? at : rest.size() - 1];
      if (linear->shares.contains(from)) share = linear->share(from);
    }
    detach(moved);
    Container& container = *tiles.get_container(container_id);
    container.insert_child(index.value_or(container.num_children()), moved, share);
    container.set_active(moved);
    return {};
  }

  /// Puts `moved` beside `neighbour`: into the neighbour's linear container when it runs
  /// the side's way (with the neighbour's share), else into a new linear container that
  /// takes the neighbour's place (its share, its tab, or the root).
  Edit move_beside(TileId moved, TileId neighbour, Side side) {
    if (auto checked = check_move(moved, neighbour); !checked) return checked;
    if (neighbour != root_tile() && !tiles.parent_of(neighbour)) return std::unexpected(TileEditError(NoPlace{neighbour}));
    detach(moved);
    const LinearDirection direction =
        side == Side::Left || side == Side::Right ? LinearDirection::Horizontal : LinearDirection::Vertical;
    const bool after = side == Side::Right || side == Side::Bottom;
    const std::optional<TileId> parent = tiles.parent_of(neighbour);
    Container* parent_container = parent ? tiles.get_container(*parent) : nullptr;
    if (Linear* linear = parent_container ? parent_container->as_linear() : nullptr; linear && linear->direction == direction) {
      const std::size_t at = *parent_container->index_of(neighbour) + (after ? 1 : 0);
      const std::optional<float> share =
          linear->shares.contains(neighbour) ? std::optional<float>(linear->share(neighbour)) : std::nullopt;
      parent_container->insert_child(at, moved, share);
      return {};
    }
    const TileId split = tiles.insert_container(
        Container::linear(direction, after ? std::vector{neighbour, moved} : std::vector{moved, neighbour}));
    if (parent)
      tiles.get_container(*parent)->replace_child(neighbour, split);
    else
      root = split;
    return {};
  }

  /// Drops every tile the root does not reach, and every reached pane that
  /// `retain(id, pane)` refuses (with its listings).
  template <class Retain>
  void gc(Retain&& retain) {
    std::set<TileId> reached;
    if (const std::optional<TileId> start = root_tile()) {
      if (!keep(*start, retain, reached)) root.reset();
    } else {
      root.reset();
    }
    for (TileId id : tiles.ids())
      if (!reached.contains(id)) tiles.remove(id);
  }
  void gc() {
    gc([](TileId, const Pane&) { return true; });
  }

  /// Takes the tidying steps `options` switches on, from the root down.
  void simplify(const SimplificationOptions& options) {
    const std::optional<TileId> start = root_tile();
    if (!start) return;
    std::set<TileId> seen;
    const Action action = simplify_tile(*start, options, std::nullopt, seen);
    if (action.kind == Action::Remove) {
      tiles.remove(*start);
      root.reset();
    } else if (action.kind == Action::Replace) {
      tiles.remove(*start);
      root = action.replacement;
    }
    if (options.all_panes_must_have_tabs && root_tile()) {
      std::set<TileId> wrapped;
      put_panes_in_tabs(*root, false, wrapped);
    }
  }

  std::string id;
  std::optional<TileId> root;
  Tiles<Pane> tiles;
  /// The tiles drawn in the last frame (the GUI fills it).
  std::set<TileId> active_tiles;
  /// The tile being dragged in the GUI, if any.
  std::optional<TileId> dragged_tile;

private:
  template <class Insert>
  static Tree make(std::string id, std::vector<Pane> panes, Insert insert) {
    Tiles<Pane> tiles;
    std::vector<TileId> children;
    for (Pane& pane : panes) children.push_back(tiles.insert_pane(std::move(pane)));
    const TileId root = insert(tiles, std::move(children));
    return Tree(std::move(id), std::move(tiles), root);
  }

  Edit check_move(TileId moved, TileId target) const {
    if (!tiles.contains(moved)) return std::unexpected(TileEditError(UnknownTile{moved}));
    if (!tiles.contains(target)) return std::unexpected(TileEditError(UnknownTile{target}));
    if (tiles.is_under(target, moved)) return std::unexpected(TileEditError(MoveIntoItself{moved, target}));
    if (moved == root_tile()) return std::unexpected(TileEditError(RootCannotMove{moved}));
    return {};
  }

  void detach(TileId id) {
    for (TileId each : tiles.ids())
      if (Container* container = tiles.get_container(each)) container->remove_child(id);
  }

  template <class Retain>
  bool keep(TileId id, Retain& retain, std::set<TileId>& reached) {
    if (!tiles.contains(id)) return false;
    if (reached.contains(id)) return true;  // listed twice: kept where first reached
    if (const Pane* pane = tiles.get_pane(id)) {
      if (!retain(id, *pane)) return false;
      reached.insert(id);
      return true;
    }
    reached.insert(id);
    for (TileId child : tiles.get_container(id)->children())
      if (!keep(child, retain, reached)) tiles.get_container(id)->remove_child(child);
    return true;
  }

  struct Action {
    enum Kind { Keep, Remove, Replace } kind = Keep;
    TileId replacement{};
  };

  Action simplify_tile(TileId id, const SimplificationOptions& options, std::optional<ContainerKind> parent_kind,
                       std::set<TileId>& seen) {
    if (!tiles.contains(id)) return {Action::Remove};
    if (tiles.is_pane(id) || !seen.insert(id).second) return {};
    const ContainerKind kind = tiles.get_container(id)->kind();
    for (TileId child : tiles.get_container(id)->children()) {
      const Action action = simplify_tile(child, options, kind, seen);
      Container& container = *tiles.get_container(id);
      if (action.kind == Action::Remove) {
        container.remove_child(child);
        tiles.remove(child);
      } else if (action.kind == Action::Replace) {
        container.replace_child(child, action.replacement);
        tiles.remove(child);
      }
    }
    Container& container = *tiles.get_container(id);
    if (kind == ContainerKind::Tabs) {
      if (options.prune_empty_tabs && container.is_empty()) return {Action::Remove};
      if (options.prune_single_child_tabs && container.num_children() == 1) {
        const TileId only = container.children().front();
        const bool keeps_pane_tab =
            options.all_panes_must_have_tabs && tiles.is_pane(only) && parent_kind != ContainerKind::Tabs;
        if (!keeps_pane_tab) return {Action::Replace, only};
      }
      return {};
    }
    if (options.join_nested_linear_containers && container.as_linear()) join_nested_linear(id);
    const Container& joined = *tiles.get_container(id);
    if (options.prune_empty_containers && joined.is_empty()) return {Action::Remove};
    if (options.prune_single_child_containers && joined.num_children() == 1)
      return {Action::Replace, joined.children().front()};
    return {};
  }

  /// A child linear container of the same direction hands its children over, each
  /// with its part of the child's share: share · own share / sum of its shares.
  void join_nested_linear(TileId id) {
    Linear& linear = *tiles.get_container(id)->as_linear();
    Linear joined{linear.direction, {}, {}};
    std::vector<TileId> absorbed;
    for (TileId child : linear.children) {
      const Container* inner_container = tiles.get_container(child);
      const Linear* inner = inner_container ? inner_container->as_linear() : nullptr;
      if (!inner || inner->direction != linear.direction) {
        joined.children.push_back(child);
        if (linear.shares.contains(child)) joined.shares[child] = linear.share(child);
        continue;
      }
      float sum = 0;
      for (TileId grandchild : inner->children) sum += inner->share(grandchild);
      const float share = linear.share(child);
      for (TileId grandchild : inner->children) {
        joined.children.push_back(grandchild);
        const float part = sum > 0 ? share * inner->share(grandchild) / sum : share / float(inner->children.size());
        if (part != 1.0f) joined.shares[grandchild] = part;
      }
      absorbed.push_back(child);
    }
    linear = std::move(joined);
    for (TileId child : absorbed) tiles.remove(child);
  }

  void put_panes_in_tabs(TileId id, bool parent_is_tabs, std::set<TileId>& seen) {
    if (!seen.insert(id).second) return;
    if (tiles.is_pane(id)) {
      if (parent_is_tabs) return;
      const std::optional<TileId> parent = tiles.parent_of(id);
      const TileId tabs = tiles.insert_tab_tile({id});
      seen.insert(tabs);
      if (parent)
        tiles.get_container(*parent)->replace_child(id, tabs);
      else
        root = tabs;
      return;
    }
    const Container* container = tiles.get_container(id);
    if (!container) return;
    const bool is_tabs = container->as_tabs() != nullptr;
    for (TileId child : container->children()) put_panes_in_tabs(child, is_tabs, seen);
  }
};

}  // namespace app_framework::tiles
