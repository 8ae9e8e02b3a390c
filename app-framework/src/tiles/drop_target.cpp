#include "app_framework/tiles/drop_target.hpp"

#include <algorithm>

namespace app_framework::tiles {

namespace {

DropTarget into_bar(Vec2 pointer, const TabBarZone& zone) {
  std::size_t index = 0;
  for (const auto& [tile, rect] : zone.tabs_rects)
    if (rect.center().x < pointer.x) ++index;
  const float x = index < zone.tabs_rects.size() ? zone.tabs_rects[index].second.min.x
                  : zone.tabs_rects.empty()     ? zone.bar.min.x
                                                : zone.tabs_rects.back().second.max.x;
  const Rect mark{{x - 1.5f, zone.bar.min.y}, {x + 1.5f, zone.bar.max.y}};
  return {IntoTabs{zone.tabs, index}, zone.rect, mark};
}

Rect half(Rect rect, Side side) {
  const Vec2 c = rect.center();
  switch (side) {
    case Side::Left: return {rect.min, {c.x, rect.max.y}};
    case Side::Right: return {{c.x, rect.min.y}, rect.max};
    case Side::Top: return {rect.min, {rect.max.x, c.y}};
    case Side::Bottom: return {{rect.min.x, c.y}, rect.max};
  }
  return rect;
}

std::optional<DropTarget> onto_pane(Vec2 pointer, const PaneZone& zone) {
  const Rect& r = zone.rect;
  const float w = std::max(r.width(), 1.0f), h = std::max(r.height(), 1.0f);
  const std::pair<float, Side> edges[] = {{(pointer.x - r.min.x) / w, Side::Left},
                                          {(r.max.x - pointer.x) / w, Side::Right},
                                          {(pointer.y - r.min.y) / h, Side::Top},
                                          {(r.max.y - pointer.y) / h, Side::Bottom}};
  const auto nearest = std::ranges::min_element(edges, {}, &std::pair<float, Side>::first);
  if (nearest->first < kEdgeFraction)
    return DropTarget{Beside{zone.neighbour, nearest->second}, half(zone.neighbour_rect, nearest->second), std::nullopt};
  if (zone.tabs) return DropTarget{IntoTabs{*zone.tabs, std::nullopt}, zone.neighbour_rect, std::nullopt};
  return std::nullopt;
}

}  // namespace

std::optional<DropTarget> find_drop_target(Vec2 pointer, std::span<const TabBarZone> bars,
                                           std::span<const PaneZone> panes) {
  for (const TabBarZone& zone : bars)
    if (zone.bar.contains(pointer)) return into_bar(pointer, zone);
  for (const PaneZone& zone : panes)
    if (zone.rect.contains(pointer)) return onto_pane(pointer, zone);
  return std::nullopt;
}

}  // namespace app_framework::tiles
