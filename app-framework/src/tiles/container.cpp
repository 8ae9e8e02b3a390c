#include "app_framework/tiles/container.hpp"

#include <algorithm>

namespace app_framework::tiles {

std::string_view kind_name(ContainerKind kind) {
  switch (kind) {
    case ContainerKind::Tabs: return "Tabs";
    case ContainerKind::Horizontal: return "Horizontal";
    case ContainerKind::Vertical: return "Vertical";
    case ContainerKind::Grid: return "Grid";
  }
  return "Grid";
}

float Linear::share(TileId child) const {
  const auto found = shares.find(child);
  return found == shares.end() ? 1.0f : found->second;
}

Container Container::tabs(std::vector<TileId> children) {
  Tabs tabs{std::move(children), std::nullopt};
  if (!tabs.children.empty()) tabs.active = tabs.children.front();
  return Container(std::move(tabs));
}

Container Container::linear(LinearDirection direction, std::vector<TileId> children) {
  return Container(Linear{direction, std::move(children), {}});
}

Container Container::grid(std::vector<TileId> children) {
  Grid grid;
  for (TileId child : children) grid.children.emplace_back(child);
  return Container(std::move(grid));
}

ContainerKind Container::kind() const {
  if (as_tabs()) return ContainerKind::Tabs;
  if (const Linear* linear = as_linear())
    return linear->direction == LinearDirection::Horizontal ? ContainerKind::Horizontal : ContainerKind::Vertical;
  return ContainerKind::Grid;
}

std::vector<TileId> Container::children() const {
  if (const Tabs* tabs = as_tabs()) return tabs->children;
  if (const Linear* linear = as_linear()) return linear->children;
  std::vector<TileId> occupied;
  for (const std::optional<TileId>& cell : as_grid()->children)
    if (cell) occupied.push_back(*cell);
  return occupied;
}

std::size_t Container::num_children() const { return children().size(); }

bool Container::has_child(TileId child) const { return index_of(child).has_value(); }

std::optional<std::size_t> Container::index_of(TileId child) const {
  const std::vector<TileId> all = children();
  const auto found = std::ranges::find(all, child);
  if (found == all.end()) return std::nullopt;
  return static_cast<std::size_t>(found - all.begin());
}

void Container::insert_child(std::size_t index, TileId child, std::optional<float> share) {
  if (Tabs* tabs = as_tabs()) {
    index = std::min(index, tabs->children.size());
    tabs->children.insert(tabs->children.begin() + static_cast<std::ptrdiff_t>(index), child);
    if (!tabs->active) tabs->active = child;
  } else if (Linear* linear = as_linear()) {
    index = std::min(index, linear->children.size());
    linear->children.insert(linear->children.begin() + static_cast<std::ptrdiff_t>(index), child);
    if (share) linear->shares[child] = *share;
  } else {
    // Before the index-th occupied cell, or after the last one.
    std::vector<std::optional<TileId>>& cells = as_grid()->children;
    auto at = cells.end();
    std::size_t seen = 0;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell)
      if (*cell && seen++ == index) {
        at = cell;
        break;
      }
    cells.insert(at, child);
  }
}

bool Container::remove_child(TileId child) {
  bool removed = false;
  if (Tabs* tabs = as_tabs()) {
    removed = std::erase(tabs->children, child) > 0;
    keep_active_valid();
  } else if (Linear* linear = as_linear()) {
    removed = std::erase(linear->children, child) > 0;
    linear->shares.erase(child);
  } else {
    removed = std::erase(as_grid()->children, std::optional<TileId>(child)) > 0;
  }
  return removed;
}

bool Container::replace_child(TileId old_child, TileId replacement) {
  bool replaced = false;
  if (Tabs* tabs = as_tabs()) {
    replaced = std::ranges::find(tabs->children, old_child) != tabs->children.end();
    std::ranges::replace(tabs->children, old_child, replacement);
    if (tabs->active == old_child) tabs->active = replacement;
  } else if (Linear* linear = as_linear()) {
    replaced = std::ranges::find(linear->children, old_child) != linear->children.end();
    std::ranges::replace(linear->children, old_child, replacement);
    if (const auto share = linear->shares.find(old_child); replaced && share != linear->shares.end()) {
      const float value = share->second;
      linear->shares.erase(share);
      linear->shares[replacement] = value;
    }
  } else {
    std::vector<std::optional<TileId>>& cells = as_grid()->children;
    replaced = std::ranges::find(cells, std::optional<TileId>(old_child)) != cells.end();
    std::ranges::replace(cells, std::optional<TileId>(old_child), std::optional<TileId>(replacement));
  }
  return replaced;
}

bool Container::set_active(TileId child) {
  Tabs* tabs = as_tabs();
  if (!tabs || std::ranges::find(tabs->children, child) == tabs->children.end()) return false;
  tabs->active = child;
  return true;
}

void Container::keep_active_valid() {
  Tabs& tabs = *as_tabs();
  if (tabs.active && std::ranges::find(tabs.children, *tabs.active) != tabs.children.end()) return;
  tabs.active = tabs.children.empty() ? std::nullopt : std::optional<TileId>(tabs.children.front());
}

}  // namespace app_framework::tiles
