#include "app_framework/ui/layout.hpp"

#include <algorithm>
#include <vector>

#include "app_framework/transform/hierarchy.hpp"

namespace app_framework::ui {

std::optional<float> resolve(const Val& v, float basis) {
  if (const auto* px = std::get_if<Px>(&v)) return px->value;
  if (const auto* percent = std::get_if<Percent>(&v)) return percent->value / 100.0f * basis;
  return std::nullopt;
}

namespace {

using transform::Children;

std::vector<ecs::Entity> shown_children(const ecs::World& world, ecs::Entity parent) {
  std::vector<ecs::Entity> out;
  if (const Children* children = world.get<Children>(parent))
    for (ecs::Entity child : children->entities)
      if (const Node* node = world.get<Node>(child); node && node->display != Display::None) out.push_back(child);
  return out;
}

/// The size a node takes when its length on that axis is auto: its flex items' sizes
/// along the axis they run on (plus gaps), else the largest, plus the border.
float content_size(const ecs::World& world, ecs::Entity e, bool horizontal) {
  const Node& node = *world.get<Node>(e);
  const bool along = (node.flex_direction == FlexDirection::Row) == horizontal;
  float total = 0, largest = 0;
  int count = 0;
  for (ecs::Entity child : shown_children(world, e)) {
    const Node& c = *world.get<Node>(child);
    if (c.position_type == PositionType::Absolute) continue;
    const Px* fixed = std::get_if<Px>(horizontal ? &c.width : &c.height);
    const float size = fixed ? fixed->value : content_size(world, child, horizontal);
    total += size;
    largest = std::max(largest, size);
    ++count;
  }
  const float inner = along ? total + node.gap * static_cast<float>(std::max(count - 1, 0)) : largest;
  return inner + 2 * node.border;
}

/// One axis of an absolute box: start offset, end offset and size against the
/// container's start and length.
std::pair<float, float> absolute_axis(const Val& start, const Val& end, const Val& size, float container_start,
                                      float container_length, float content) {
  const std::optional<float> s = resolve(start, container_length), e = resolve(end, container_length),
                             z = resolve(size, container_length);
  const float length = z ? *z : (s && e ? container_length - *s - *e : content);
  const float at = s ? container_start + *s : (e ? container_start + container_length - *e - length : container_start);
  return {at, std::max(length, 0.0f)};
}

void place(ecs::World& world, ecs::Entity e, const ComputedNode& box);

void layout_children(ecs::World& world, ecs::Entity parent, const ComputedNode& content) {
  const Node& node = *world.get<Node>(parent);
  const bool row = node.flex_direction == FlexDirection::Row;
  const float main_length = row ? content.width : content.height;
  const float cross_length = row ? content.height : content.width;
  struct Item {
    ecs::Entity entity;
    float main, cross;
  };
  std::vector<Item> items;
  float used = 0, grow = 0;
  for (ecs::Entity child : shown_children(world, parent)) {
    const Node& c = *world.get<Node>(child);
    if (c.position_type == PositionType::Absolute) {
      const auto [x, w] = absolute_axis(c.left, c.right, c.width, content.x, content.width, content_size(world, child, true));
      const auto [y, h] = absolute_axis(c.top, c.bottom, c.height, content.y, content.height,
                                        content_size(world, child, false));
      place(world, child, {x, y, w, h});
      continue;
    }
    const std::optional<float> main = resolve(row ? c.width : c.height, main_length);
    const std::optional<float> cross = resolve(row ? c.height : c.width, cross_length);
    items.push_back({child, main.value_or(content_size(world, child, row)), cross.value_or(cross_length)});
    used += items.back().main;
    grow += c.flex_grow;
  }
  // Free space goes to the growing items in proportion: main += free · grow / Σgrow.
  const float free = main_length - used - node.gap * static_cast<float>(items.empty() ? 0 : items.size() - 1);
  float at = row ? content.x : content.y;
  for (Item& item : items) {
    const Node& c = *world.get<Node>(item.entity);
    if (free > 0 && grow > 0) item.main += free * c.flex_grow / grow;
    ComputedNode box = row ? ComputedNode{at, content.y, item.main, item.cross}
                           : ComputedNode{content.x, at, item.cross, item.main};
    // Relative offsets move the box without moving its neighbours.
    if (const auto l = resolve(c.left, content.width)) box.x += *l;
    else if (const auto r = resolve(c.right, content.width)) box.x -= *r;
    if (const auto t = resolve(c.top, content.height)) box.y += *t;
    else if (const auto b = resolve(c.bottom, content.height)) box.y -= *b;
    box.width = std::max(box.width, 0.0f);
    box.height = std::max(box.height, 0.0f);
    place(world, item.entity, box);
    at += item.main + node.gap;
  }
}

void place(ecs::World& world, ecs::Entity e, const ComputedNode& box) {
  world.insert(e, box);
  const float border = world.get<Node>(e)->border;
  const ComputedNode content{box.x + border, box.y + border, std::max(box.width - 2 * border, 0.0f),
                             std::max(box.height - 2 * border, 0.0f)};
  layout_children(world, e, content);
}

void clear_hidden(ecs::World& world, ecs::Entity e) {
  world.remove<ComputedNode>(e);
  if (const Children* children = world.get<Children>(e))
    for (ecs::Entity child : std::vector<ecs::Entity>(children->entities)) clear_hidden(world, child);
}

}  // namespace

void layout_tree(ecs::World& world, ecs::Entity root, const ComputedNode& container) {
  const Node* node = world.get<Node>(root);
  if (!node) return;
  for (ecs::Entity e : transform::descendants(world, root))
    if (const Node* n = world.get<Node>(e); n && n->display == Display::None) clear_hidden(world, e);
  if (node->display == Display::None) {
    clear_hidden(world, root);
    return;
  }
  // A root is placed in the container as an absolute node.
  const Node& r = *node;
  const auto [x, w] = absolute_axis(r.left, r.right, r.width, container.x, container.width, content_size(world, root, true));
  const auto [y, h] = absolute_axis(r.top, r.bottom, r.height, container.y, container.height,
                                    content_size(world, root, false));
  place(world, root, {x, y, w, h});
}

}  // namespace app_framework::ui
