/*
 * Carries out the queued viewer commands that show, dock, hide and close views in the tile tree.
 * apply_commands drains the queue and sends each command to its handler; showing a view reuses its
 * live pane or, if the entity has died, drops the old pane and makes a new one. The handlers must
 * keep the tile tree, the view-to-tile index and the current view in agreement. Failures are
 * logged per command, so one of them does not stop those behind it.
 */
#include "tarven_log/log.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"

namespace velkora_editor::workspace {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;

namespace {

constexpr const char* log_target = "velkora_editor::log";

using Shown = std::expected<view::ViewId, ViewLifecycleError>;

Shown unavailable(DockTarget target) {
  return std::unexpected(ViewLifecycleError(ViewLifecycleError::DockTargetUnavailable{std::move(target)}));
}

const ViewLeaf* leaf_of(const ViewerLayout& layout) { return layout.leaf(); }

}  // namespace

// Removes the tile of a view whose entity is gone. A view without an indexed tile is left alone.
void ViewerWorkspace::drop_dead_pane(view::ViewId view, ecs::World& world) {
  const auto tile = state.tile_index.find(view);
  if (tile != state.tile_index.end()) remove_leaf(tile->second, world);
}

void ViewerWorkspace::show(const ViewerLayout& layout, ecs::World& world) {
  const ViewLeaf* leaf = leaf_of(layout);
  const Shown shown = [&]() -> Shown {
    if (!leaf) return std::unexpected(ViewLifecycleError(ViewLifecycleError::ExpectedViewLeaf{}));
    // A view is shown at most once: a live pane is revealed where it stands, and the declaration
    // is used only if there is no pane or its entity has died.
    if (state.tile_index.contains(leaf->id)) {
      if (state.live_entity(leaf->id, world)) {
        set_visible(leaf->id, true, world);
        return leaf->id;
      }
      drop_dead_pane(leaf->id, world);
    }
    return show_new(*leaf, world);
  }();
  if (!shown) TARVEN_LOG_ERROR(log_target, "failed to show View: {}", shown.error().message());
}

// Prefers the current tabs; with no tabs to resolve, the view becomes the root instead.
Shown ViewerWorkspace::show_new(const ViewLeaf& leaf, ecs::World& world) {
  if (const auto tabs = resolve_tabs_target(DockTarget{DockTarget::CurrentTabs{}}))
    return show_declaration_in_tabs(leaf, *tabs, world);
  return show_declaration_as_root(leaf, world);
}

Shown ViewerWorkspace::show_at(const DockTarget& target, const ViewerLayout& layout, ecs::World& world) {
  const ViewLeaf* leaf = leaf_of(layout);
  if (!leaf) return std::unexpected(ViewLifecycleError(ViewLifecycleError::ExpectedViewLeaf{}));
  // Only these two targets name an existing tab container; the others are handled as sibling or
  // automatic placement.
  const bool into_tabs = std::holds_alternative<DockTarget::CurrentTabs>(target.value) ||
                         std::holds_alternative<DockTarget::TabsContaining>(target.value);
  if (const auto pane = state.tile_index.find(leaf->id); pane != state.tile_index.end()) {
    if (state.live_entity(leaf->id, world)) {
      set_visible(leaf->id, true, world);
      // For sibling and automatic targets, a live view is revealed but not moved.
      if (!into_tabs) return leaf->id;
      const std::optional<tiles::TileId> tabs = resolve_tabs_target(target);
      if (!tabs) return unavailable(target);
      // The move is skipped when the pane is already in these tabs, so its position among them
      // stays unchanged. It becomes the current view either way.
      if (tree.tiles.parent_of(pane->second) != tabs) (void)tree.move_tile_to_container(pane->second, *tabs);
      state.current_view = leaf->id;
      return leaf->id;
    }
    drop_dead_pane(leaf->id, world);
  }
  if (into_tabs) {
    // Resolved only after a dead pane has been dropped, so the answer fits the tree as it is after
    // that removal.
    const std::optional<tiles::TileId> tabs = resolve_tabs_target(target);
    if (!tabs) return unavailable(target);
    return show_declaration_in_tabs(*leaf, *tabs, world);
  }
  if (const auto* sibling = std::get_if<DockTarget::SiblingOf>(&target.value))
    return place_beside(*leaf, sibling->view, world);

  // Auto: beside the visible pane of the same kind whose container is largest (ties:
  // the smaller id), else where Show puts it.
  std::optional<std::pair<float, view::ViewId>> best;
  for (const auto& [tile, _] : tree.tiles) {
    const ViewInstance* pane = tree.tiles.get_pane(tile);
    // Hidden panes are passed over, as a new view beside one could end up out of sight.
    if (!pane || pane->identity != leaf->identity || !tree.tiles.is_visible(tile)) continue;
    const std::optional<tiles::TileId> parent = tree.tiles.parent_of(tile);
    if (!parent) continue;
    const std::optional<tiles::Rect> rect = tree.tiles.rect(*parent);
    // A container without a rectangle counts as area 0, so it can still win if nothing larger
    // exists. For example, 800 by 600 (480000) beats 400 by 600 (240000). The id tie-break makes
    // the choice independent of iteration order.
    const float area = rect ? rect->width() * rect->height() : 0.0f;
    if (!best || area > best->first || (area == best->first && pane->view < best->second))
      best = std::pair{area, pane->view};
  }
  if (best) return place_beside(*leaf, best->second, world);
  return show_new(*leaf, world);
}

// Puts the new view in its own tab container next to P, the tabs that hold the sibling. G, the
// parent of P, decides how: a linear G takes one more child, while any other G, or P as root, gets
// a new linear container in P's place.
Shown ViewerWorkspace::place_beside(const ViewLeaf& leaf, view::ViewId sibling, ecs::World& world) {
  const DockTarget target{DockTarget::SiblingOf{sibling}};
  const auto sibling_tile = state.tile_index.find(sibling);
  if (sibling_tile == state.tile_index.end()) return unavailable(target);
  const std::optional<tiles::TileId> p = tree.tiles.parent_of(sibling_tile->second);
  // Checked before anything is inserted, so these failures leave the tree untouched.
  if (!p || !tree.tiles.get_container(*p)->as_tabs()) return unavailable(target);
  const std::optional<tiles::TileId> g = tree.tiles.parent_of(*p);
  const std::optional<tiles::Rect> p_rect = tree.tiles.rect(*p);

  const auto pane = insert_pane(leaf, world);
  if (!pane) return std::unexpected(pane.error());
  const tiles::TileId t = tree.tiles.insert_tab_tile({*pane});

  tiles::Container* g_container = g ? tree.tiles.get_container(*g) : nullptr;
  if (tiles::Linear* linear = g_container ? g_container->as_linear() : nullptr) {
    // The new tabs go directly after P, at index 1 if P is at 0, and are given P's own share.
    // Without an explicit share for P, none is passed.
    const std::optional<float> share = linear->shares.contains(*p) ? std::optional(linear->share(*p)) : std::nullopt;
    g_container->insert_child(*g_container->index_of(*p) + 1, t, share);
  } else if (g_container || p == tree.root_tile()) {
    // Splits along the longer side: 800 by 600 goes side by side, 600 by 800 goes one above the
    // other. A square or an unknown rectangle counts as wide.
    const bool wide = !p_rect || p_rect->width() >= p_rect->height();
    const tiles::TileId l = tree.tiles.insert_container(tiles::Container::linear(
        wide ? tiles::LinearDirection::Horizontal : tiles::LinearDirection::Vertical, {*p, t}));
    // The new container already holds P, so it must take over P's old place, either in G or as
    // root, for both to stay reachable.
    if (g_container)
      g_container->replace_child(*p, l);
    else
      tree.root = l;
  } else {
    // P is listed nowhere the root reaches: take everything back.
    tree.tiles.remove(t);
    // The wrapping tabs are removed first, then the pane made by insert_pane is discarded, so a
    // failed placement does not leave a stray view behind.
    discard_pane(*pane, world);
    return unavailable(target);
  }
  // Reached only once the pane has its place in the tree.
  state.tile_index.insert_or_assign(leaf.id, *pane);
  state.current_view = leaf.id;
  return leaf.id;
}

void ViewerWorkspace::apply_commands(ecs::World& world) {
  // The queue is moved out first, so commands queued by a handler wait for the next call and
  // cannot disturb this loop.
  std::vector<ViewerCommand> commands = std::move(state.pending_commands);
  state.pending_commands.clear();
  for (const ViewerCommand& command : commands) {
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, ViewerCommand::Show>) {
            show(c.layout, world);
          } else if constexpr (std::is_same_v<C, ViewerCommand::ShowAt>) {
            if (const Shown shown = show_at(c.target, c.layout, world); !shown)
              TARVEN_LOG_ERROR(log_target, "failed to show View: {}", shown.error().message());
          } else if constexpr (std::is_same_v<C, ViewerCommand::AddToTabs>) {
            const ViewLeaf* leaf = leaf_of(c.layout);
            // The id in the command may no longer name a container, or may name one that is not
            // tabs; both are reported as an unavailable target.
            const tiles::Container* tabs = tree.tiles.get_container(c.tabs);
            const Shown shown =
                !leaf ? Shown(std::unexpected(ViewLifecycleError(ViewLifecycleError::ExpectedViewLeaf{})))
                : tabs && tabs->as_tabs() ? show_declaration_in_tabs(*leaf, c.tabs, world)
                                          : unavailable(DockTarget{DockTarget::CurrentTabs{}});
            if (!shown) TARVEN_LOG_ERROR(log_target, "failed to add View to Tabs: {}", shown.error().message());
          } else if constexpr (std::is_same_v<C, ViewerCommand::SetVisible>) {
            if (!set_visible(c.view, c.visible, world)) TARVEN_LOG_WARN(log_target, "ViewId `{}` is not live", c.view);
          } else if constexpr (std::is_same_v<C, ViewerCommand::Close>) {
            if (!close(c.view, world)) TARVEN_LOG_WARN(log_target, "ViewId `{}` is not live", c.view);
          } else {
            // The ids are collected before acting, so closing a view cannot change the titles
            // while they are being iterated.
            std::vector<view::ViewId> selected;
            for (const auto& [title, entry] : state.titles.entries())
              if (entry.holder && c.selection.selects(title)) selected.push_back(*entry.holder);
            // Sorting makes views close or change visibility in ascending id order, whatever order
            // the titles are stored in.
            std::ranges::sort(selected);
            for (const view::ViewId view : selected) {
              if (c.action == SelectionAction::Close)
                close(view, world);
              else
                set_visible(view, c.action == SelectionAction::Reveal, world);
            }
          }
        },
        command.value);
  }
}

}  // namespace velkora_editor::workspace
