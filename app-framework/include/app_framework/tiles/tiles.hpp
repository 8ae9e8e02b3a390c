#pragma once

// The tile map of a tile tree: every tile by its id, each a pane (the caller's payload)
// or a container, with its visibility and its rectangle in the last layout. The map is
// ordered by id, so "the parent of a tile", the first container in map order that lists
// it, is well defined even when two containers list the same tile.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "app_framework/tiles/container.hpp"
#include "app_framework/tiles/rect.hpp"
#include "app_framework/tiles/tile_edit_error.hpp"
#include "app_framework/tiles/tile_id.hpp"

namespace app_framework::tiles {

template <class Pane>
using Tile = std::variant<Pane, Container>;

template <class Pane>
class Tiles {
public:
  using Map = std::map<TileId, Tile<Pane>>;
  using Edit = std::expected<void, TileEditError>;

  TileId insert_pane(Pane pane) { return insert(Tile<Pane>(std::in_place_index<0>, std::move(pane))); }
  TileId insert_container(Container container) { return insert(Tile<Pane>(std::in_place_index<1>, std::move(container))); }
  TileId insert_tab_tile(std::vector<TileId> children) { return insert_container(Container::tabs(std::move(children))); }
  TileId insert_horizontal_tile(std::vector<TileId> children) {
    return insert_container(Container::linear(LinearDirection::Horizontal, std::move(children)));
  }
  TileId insert_vertical_tile(std::vector<TileId> children) {
    return insert_container(Container::linear(LinearDirection::Vertical, std::move(children)));
  }
  TileId insert_grid_tile(std::vector<TileId> children) { return insert_container(Container::grid(std::move(children))); }

  bool contains(TileId id) const { return tiles_.contains(id); }
  std::size_t size() const { return tiles_.size(); }
  bool empty() const { return tiles_.empty(); }
  typename Map::const_iterator begin() const { return tiles_.begin(); }
  typename Map::const_iterator end() const { return tiles_.end(); }
  std::vector<TileId> ids() const {
    std::vector<TileId> all;
    for (const auto& entry : tiles_) all.push_back(entry.first);
    return all;
  }

  const Tile<Pane>* get(TileId id) const {
    const auto found = tiles_.find(id);
    return found == tiles_.end() ? nullptr : &found->second;
  }
  Tile<Pane>* get(TileId id) { return const_cast<Tile<Pane>*>(std::as_const(*this).get(id)); }
  const Pane* get_pane(TileId id) const {
    const Tile<Pane>* tile = get(id);
    return tile ? std::get_if<0>(tile) : nullptr;
  }
  Pane* get_pane(TileId id) { return const_cast<Pane*>(std::as_const(*this).get_pane(id)); }
  const Container* get_container(TileId id) const {
    const Tile<Pane>* tile = get(id);
    return tile ? std::get_if<1>(tile) : nullptr;
  }
  Container* get_container(TileId id) { return const_cast<Container*>(std::as_const(*this).get_container(id)); }
  bool is_pane(TileId id) const { return get_pane(id) != nullptr; }

  /// The first container in map order that lists `id`.
  std::optional<TileId> parent_of(TileId id) const {
    for (const auto& [candidate, tile] : tiles_)
      if (const Container* container = std::get_if<1>(&tile); container && container->has_child(id)) return candidate;
    return std::nullopt;
  }

  /// Whether `tile` is `ancestor` or lies under it.
  bool is_under(TileId tile, TileId ancestor) const {
    std::set<TileId> seen;
    return reaches(ancestor, tile, seen);
  }

  /// Tiles are visible unless hidden; a hidden tile and everything under it is not laid out.
  bool is_visible(TileId id) const { return !hidden_.contains(id); }
  void set_visible(TileId id, bool visible) {
    if (visible)
      hidden_.erase(id);
    else if (contains(id))
      hidden_.insert(id);
  }

  /// The tile's rectangle in the last layout that showed it.
  std::optional<Rect> rect(TileId id) const {
    const auto found = rects_.find(id);
    return found == rects_.end() ? std::nullopt : std::optional<Rect>(found->second);
  }
  void set_rect(TileId id, Rect rect) { rects_[id] = rect; }

  /// Takes the tile out of the map and out of every container listing it (its
  /// children stay in the map, unlisted).
  std::optional<Tile<Pane>> remove(TileId id) {
    auto found = tiles_.find(id);
    if (found == tiles_.end()) return std::nullopt;
    Tile<Pane> tile = std::move(found->second);
    tiles_.erase(found);
    hidden_.erase(id);
    rects_.erase(id);
    for (auto& entry : tiles_)
      if (Container* container = std::get_if<1>(&entry.second)) container->remove_child(id);
    return tile;
  }

  /// Removes the tile and everything under it; the removed ids, the tile first.
  std::vector<TileId> remove_recursively(TileId id) {
    std::vector<TileId> removed;
    std::set<TileId> seen;
    collect(id, removed, seen);
    for (TileId each : removed) remove(each);
    return removed;
  }

  Edit set_active_tab(TileId tabs, TileId child) {
    Container* container = get_container(tabs);
    if (!container) return std::unexpected(missing_container(tabs));
    if (!container->as_tabs()) return std::unexpected(TileEditError(NotTabs{tabs}));
    if (!container->set_active(child)) return std::unexpected(TileEditError(NotAChild{tabs, child}));
    return {};
  }

  /// Lists `child` at `index` (clamped) of `container`; a linear container gives it `share`.
  Edit insert_child(TileId container_id, std::size_t index, TileId child, std::optional<float> share = {}) {
    Container* container = get_container(container_id);
    if (!container) return std::unexpected(missing_container(container_id));
    if (!contains(child)) return std::unexpected(TileEditError(UnknownTile{child}));
    if (is_under(container_id, child)) return std::unexpected(TileEditError(MoveIntoItself{child, container_id}));
    container->insert_child(index, child, share);
    return {};
  }

  /// Puts `replacement` where `old_child` was in `container`, with its share and active state.
  Edit replace_child(TileId container_id, TileId old_child, TileId replacement) {
    Container* container = get_container(container_id);
    if (!container) return std::unexpected(missing_container(container_id));
    if (!contains(replacement)) return std::unexpected(TileEditError(UnknownTile{replacement}));
    if (!container->has_child(old_child)) return std::unexpected(TileEditError(NotAChild{container_id, old_child}));
    if (is_under(container_id, replacement))
      return std::unexpected(TileEditError(MoveIntoItself{replacement, container_id}));
    container->replace_child(old_child, replacement);
    return {};
  }

private:
  TileId insert(Tile<Pane> tile) {
    const TileId id{next_id_++};
    tiles_.emplace(id, std::move(tile));
    return id;
  }

  TileEditError missing_container(TileId id) const {
    return contains(id) ? TileEditError(NotAContainer{id}) : TileEditError(UnknownTile{id});
  }

  bool reaches(TileId from, TileId target, std::set<TileId>& seen) const {
    if (from == target) return true;
    if (!seen.insert(from).second) return false;
    if (const Container* container = get_container(from))
      for (TileId child : container->children())
        if (reaches(child, target, seen)) return true;
    return false;
  }

  void collect(TileId id, std::vector<TileId>& out, std::set<TileId>& seen) const {
    if (!contains(id) || !seen.insert(id).second) return;
    out.push_back(id);
    if (const Container* container = get_container(id))
      for (TileId child : container->children()) collect(child, out, seen);
  }

  std::uint64_t next_id_ = 1;
  Map tiles_;
  std::set<TileId> hidden_;
  std::map<TileId, Rect> rects_;
};

}  // namespace app_framework::tiles
