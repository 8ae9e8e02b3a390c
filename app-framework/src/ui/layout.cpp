/*
 * Lays out a tree of nodes in a flexbox manner and stores each shown node's box as a ComputedNode.
 * The tree entry point clears the boxes of hidden subtrees, sizes the root against its container
 * and places it. From there placing a node and laying out its children call each other down the
 * tree, so a parent's box is settled before its children's. Lengths left to auto are measured from
 * the content below by a separate recursive pass that writes nothing.
 */
#include "app_framework/ui/layout.hpp"

#include <algorithm>
#include <vector>

#include "app_framework/transform/hierarchy.hpp"

namespace app_framework::ui {

// Percent is taken of the basis, so 25 percent of 200 is 50. An empty result means auto, and each
// caller picks its own fallback.
std::optional<float> resolve(const Val& v, float basis) {
  if (const auto* px = std::get_if<Px>(&v)) return px->value;
  if (const auto* percent = std::get_if<Percent>(&v)) return percent->value / 100.0f * basis;
  return std::nullopt;
}

ComputedNode ComputedNode::content_box() const {
  const Insets& in = content_inset;
  // Insets larger than the box give a size of zero, not a negative one.
  return {x + in.left, y + in.top, std::max(width - in.left - in.right, 0.0f),
          std::max(height - in.top - in.bottom, 0.0f)};
}

namespace {

using transform::Children;

// Hidden children and children without a Node take no space and do not count for gaps.
std::vector<ecs::Entity> shown_children(const ecs::World& world, ecs::Entity parent) {
  std::vector<ecs::Entity> out;
  if (const Children* children = world.get<Children>(parent))
    for (ecs::Entity child : children->entities)
      if (const Node* node = world.get<Node>(child); node && node->display != Display::None) out.push_back(child);
  return out;
}

/// Border plus padding on each side; percent padding is of `basis`, the width of the
/// box the node is placed in.
Insets insets(const Node& node, float basis) {
  // Auto padding counts as zero and negative padding is raised to zero, so a side is never thinner
  // than the border.
  auto side = [&](const Val& v) { return node.border + std::max(resolve(v, basis).value_or(0.0f), 0.0f); };
  return {side(node.padding.left), side(node.padding.top), side(node.padding.right), side(node.padding.bottom)};
}

/// The size a node takes when its length on that axis is auto: its flex items' sizes
/// along the axis they run on (plus gaps), else the largest, plus border and padding.
float content_size(const ecs::World& world, ecs::Entity e, bool horizontal, float basis) {
  const Node& node = *world.get<Node>(e);
  // True when the measured axis is the one the items run on: a row measured horizontally or a
  // column measured vertically.
  const bool along = (node.flex_direction == FlexDirection::Row) == horizontal;
  float total = 0, largest = 0;
  int count = 0;
  for (ecs::Entity child : shown_children(world, e)) {
    const Node& c = *world.get<Node>(child);
    // Absolute children are out of the flow and do not stretch their parent.
    if (c.position_type == PositionType::Absolute) continue;
    // Only pixel lengths count as fixed here. A percent length would depend on the size being
    // measured, so such a child is measured by its content, as an auto one is.
    const Px* fixed = std::get_if<Px>(horizontal ? &c.width : &c.height);
    // The basis of 0 makes percent padding inside the child count as nothing, since the width it
    // refers to is not known yet.
    const float size = fixed ? fixed->value : content_size(world, child, horizontal, 0);
    total += size;
    largest = std::max(largest, size);
    ++count;
  }
  // Three items of 20 with gap 5 need 70 along the axis; across it, the largest item decides.
  const float inner = along ? total + node.gap * static_cast<float>(std::max(count - 1, 0)) : largest;
  const Insets in = insets(node, basis);
  return inner + (horizontal ? in.left + in.right : in.top + in.bottom);
}

/// One axis of an absolute box: start offset, end offset and size against the
/// container's start and length.
std::pair<float, float> absolute_axis(const Val& start, const Val& end, const Val& size, float container_start,
                                      float container_length, float content) {
  const std::optional<float> s = resolve(start, container_length), e = resolve(end, container_length),
                             z = resolve(size, container_length);
  // A given size wins; else two offsets stretch the box between them; else it takes the content
  // size. In a container of length 200, offsets 20 and 30 give a length of 150.
  const float length = z ? *z : (s && e ? container_length - *s - *e : content);
  // The start offset wins over the end offset. With only an end offset of 30 and a size of 50, a
  // box in a container from 0 to 200 starts at 120.
  const float at = s ? container_start + *s : (e ? container_start + container_length - *e - length : container_start);
  return {at, std::max(length, 0.0f)};
}

/// Where the first item starts and the space added between items, for `free` pixels
/// left on a line of `count` items.
std::pair<float, float> justify(JustifyContent how, float free, std::size_t count) {
  const float n = static_cast<float>(count);
  // With 60 pixels free and three items, SpaceBetween gives a lead of 0 and spacing 30,
  // SpaceAround 10 and 20, SpaceEvenly 15 and 15. When the items overflow, free is negative: End
  // and Center then start before the content box, and SpaceAround and SpaceEvenly fall back to
  // centring.
  switch (how) {
    case JustifyContent::Start: return {0.0f, 0.0f};
    case JustifyContent::End: return {free, 0.0f};
    case JustifyContent::Center: return {free / 2, 0.0f};
    case JustifyContent::SpaceBetween:
      return free > 0 && count > 1 ? std::pair{0.0f, free / (n - 1)} : std::pair{0.0f, 0.0f};
    case JustifyContent::SpaceAround:
      return free > 0 ? std::pair{free / (2 * n), free / n} : std::pair{free / 2, 0.0f};
    case JustifyContent::SpaceEvenly:
      return free > 0 ? std::pair{free / (n + 1), free / (n + 1)} : std::pair{free / 2, 0.0f};
  }
  return {0.0f, 0.0f};
}

AlignItems alignment(const Node& item, const Node& parent) {
  switch (item.align_self) {
    case AlignSelf::Auto: return parent.align_items;
    case AlignSelf::Stretch: return AlignItems::Stretch;
    case AlignSelf::Start: return AlignItems::Start;
    case AlignSelf::End: return AlignItems::End;
    case AlignSelf::Center: return AlignItems::Center;
  }
  return parent.align_items;
}

// Declared early because placing a node and laying out its children call each other.
void place(ecs::World& world, ecs::Entity e, ComputedNode box, float basis);

/// `width` within the node's min_width and max_width (the minimum wins a conflict, as in CSS).
float bounded_width(const Node& node, float width, float basis) {
  if (const auto most = resolve(node.max_width, basis)) width = std::min(width, *most);
  // Applied after the maximum, which is what lets the minimum win.
  if (const auto least = resolve(node.min_width, basis)) width = std::max(width, *least);
  return width;
}

void layout_children(ecs::World& world, ecs::Entity parent, const ComputedNode& box) {
  const Node& node = *world.get<Node>(parent);
  const ComputedNode content = box.content_box();
  // Absolute children are placed against the box inside the border, padding included, while items
  // in the flow use the content box.
  const ComputedNode inside_border{box.x + node.border, box.y + node.border,
                                   std::max(box.width - 2 * node.border, 0.0f),
                                   std::max(box.height - 2 * node.border, 0.0f)};
  const bool row = node.flex_direction == FlexDirection::Row;
  const float main_length = row ? content.width : content.height;
  const float cross_length = row ? content.height : content.width;
  struct Item {
    ecs::Entity entity;
    float main, cross, cross_offset;
  };
  std::vector<Item> items;
  float used = 0, grow = 0;
  for (ecs::Entity child : shown_children(world, parent)) {
    const Node& c = *world.get<Node>(child);
    if (c.position_type == PositionType::Absolute) {
      const float basis = inside_border.width;
      const auto [x, w] = absolute_axis(c.left, c.right, c.width, inside_border.x, inside_border.width,
                                        content_size(world, child, true, basis));
      const auto [y, h] = absolute_axis(c.top, c.bottom, c.height, inside_border.y, inside_border.height,
                                        content_size(world, child, false, basis));
      place(world, child, {x, y, bounded_width(c, w, basis), h}, basis);
      // Skipping the rest keeps the absolute child out of the used length, the growth and the
      // gaps.
      continue;
    }
    const std::optional<float> main = resolve(row ? c.width : c.height, main_length);
    const std::optional<float> fixed_cross = resolve(row ? c.height : c.width, cross_length);
    const AlignItems align = alignment(c, node);
    // A fixed size comes before stretching, so Stretch affects only items whose cross length is
    // auto.
    float cross = fixed_cross ? *fixed_cross
                  : align == AlignItems::Stretch ? cross_length
                                                 : content_size(world, child, !row, content.width);
    // The limits apply to widths only, so they act on the cross axis in a column and on the main
    // axis in a row.
    if (!row) cross = bounded_width(c, cross, content.width);
    const float cross_offset = align == AlignItems::End      ? cross_length - cross
                               : align == AlignItems::Center ? (cross_length - cross) / 2
                                                             : 0.0f;
    float length = main.value_or(content_size(world, child, row, content.width));
    if (row) length = bounded_width(c, length, content.width);
    items.push_back({child, length, cross, cross_offset});
    used += items.back().main;
    grow += c.flex_grow;
  }
  // Must come before the gap count below, where size() - 1 would wrap around for an empty list.
  if (items.empty()) return;
  // Free space goes to the growing items in proportion: main += free · grow / Σgrow;
  // what no item takes is spread by justify_content.
  float free = main_length - used - node.gap * static_cast<float>(items.size() - 1);
  // Items grow but are never shrunk: with negative free space they keep their lengths and run past
  // the content box.
  const bool grows = free > 0 && grow > 0;
  // Growing items use up the free space, so justify gets 0 and adds no spacing of its own.
  const auto [lead, spacing] = justify(node.justify_content, grows ? 0.0f : free, items.size());
  float at = (row ? content.x : content.y) + lead;
  for (Item& item : items) {
    const Node& c = *world.get<Node>(item.entity);
    // In 200 pixels, two items of 50 with gap 10 leave 90 free; flex_grow 1 and 2 make them 80 and
    // 110, which fills the line.
    if (grows) item.main += free * c.flex_grow / grow;
    ComputedNode placed = row ? ComputedNode{at, content.y + item.cross_offset, item.main, item.cross}
                              : ComputedNode{content.x + item.cross_offset, at, item.cross, item.main};
    // Relative offsets move the box without moving its neighbours.
    if (const auto l = resolve(c.left, content.width)) placed.x += *l;
    else if (const auto r = resolve(c.right, content.width)) placed.x -= *r;
    // As with left over right, top wins when both offsets are set.
    if (const auto t = resolve(c.top, content.height)) placed.y += *t;
    else if (const auto b = resolve(c.bottom, content.height)) placed.y -= *b;
    placed.width = std::max(placed.width, 0.0f);
    placed.height = std::max(placed.height, 0.0f);
    place(world, item.entity, placed, content.width);
    // Steps on by the item's flow length, not its shifted position, so a relative offset does not
    // reach the next item.
    at += item.main + node.gap + spacing;
  }
}

/// Records `box` (with its insets, percent padding of `basis`) and lays out the children.
void place(ecs::World& world, ecs::Entity e, ComputedNode box, float basis) {
  // The insets must be set before the children are laid out, because the content box is derived
  // from them.
  box.content_inset = insets(*world.get<Node>(e), basis);
  world.insert(e, box);
  layout_children(world, e, box);
}

// Removes the boxes of the whole subtree, so nodes that were shown earlier do not keep an outdated
// box.
void clear_hidden(ecs::World& world, ecs::Entity e) {
  world.remove<ComputedNode>(e);
  if (const Children* children = world.get<Children>(e))
    for (ecs::Entity child : std::vector<ecs::Entity>(children->entities)) clear_hidden(world, child);
}

}  // namespace

void layout_tree(ecs::World& world, ecs::Entity root, const ComputedNode& container) {
  const Node* node = world.get<Node>(root);
  if (!node) return;
  // Placing skips hidden nodes and would leave their earlier boxes standing, so these are cleared
  // first.
  for (ecs::Entity e : transform::descendants(world, root))
    if (const Node* n = world.get<Node>(e); n && n->display == Display::None) clear_hidden(world, e);
  if (node->display == Display::None) {
    clear_hidden(world, root);
    return;
  }
  // A root is placed in the container as an absolute node.
  const Node& r = *node;
  const auto [x, w] = absolute_axis(r.left, r.right, r.width, container.x, container.width,
                                    content_size(world, root, true, container.width));
  const auto [y, h] = absolute_axis(r.top, r.bottom, r.height, container.y, container.height,
                                    content_size(world, root, false, container.width));
  place(world, root, {x, y, bounded_width(r, w, container.width), h}, container.width);
}

}  // namespace app_framework::ui
