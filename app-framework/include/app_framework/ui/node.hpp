#pragma once

// UI nodes: entities with a Node, arranged by the hierarchy (ChildOf) and laid out in
// logical pixels of the target of the camera their root names (UiTargetCamera; without
// one, the primary window). The layout writes each node's ComputedNode.
//
// Placement: an absolute node is placed in its parent's content box by six lengths —
// left/right/width horizontally, top/bottom/height vertically, each in pixels, percent
// of the parent's content size, or auto. A relative node is a flex item of its parent:
// items follow each other along the parent's direction (row or column) with `gap`
// between them, share the free space by `flex_grow`, stretch across, and then shift by
// their own left/top (or right/bottom) offsets. `display: None` removes a node and its
// subtree from the layout.

#include <optional>
#include <string>
#include <variant>

#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"

namespace app_framework::ui {

struct Auto {};
struct Px {
  float value = 0;
};
struct Percent {
  float value = 0;
};
using Val = std::variant<Auto, Px, Percent>;

/// `v` in pixels against `basis` (the parent's content size on that axis); none for auto.
std::optional<float> resolve(const Val& v, float basis);

enum class Display { Flex, None };
enum class PositionType { Relative, Absolute };
enum class FlexDirection { Row, Column };

struct Node {
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  Val left, top, right, bottom, width, height;
  FlexDirection flex_direction = FlexDirection::Row;
  float flex_grow = 0;
  /// Between flex items, in pixels.
  float gap = 0;
  /// Border thickness in pixels on every side; the content box lies inside it.
  float border = 0;
};

struct BackgroundColor {
  render::LinearRgba color;
};
struct BorderColor {
  render::LinearRgba color;
};

enum class FontWeight { Normal, Bold };

struct Text {
  std::string text;
  float font_size = 16;
  /// Line height as a multiple of the font size.
  float line_height = 1.2f;
  FontWeight weight = FontWeight::Normal;
  render::LinearRgba color{1, 1, 1, 1};
};

/// Shows an image asset over the node's box.
struct ImageNode {
  asset::Handle<image::Image> image;
};

/// Shows the image target of a camera over the node's box.
struct ViewportNode {
  ecs::Entity camera;
};

/// On a root node: the camera into whose target the tree is drawn.
struct UiTargetCamera {
  ecs::Entity camera;
};

/// Where the layout put the node, in the target's logical pixels from its top-left.
struct ComputedNode {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

}  // namespace app_framework::ui
