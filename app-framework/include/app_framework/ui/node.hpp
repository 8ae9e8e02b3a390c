#pragma once

// UI nodes: entities with a Node, arranged by the hierarchy (ChildOf) and laid out in
// logical pixels of the target of the camera their root names (UiTargetCamera; without
// one, the primary window). The layout writes each node's ComputedNode.
//
// Placement: a node's content box lies inside its border and its padding. An absolute
// node is placed inside its parent's border (CSS's padding box) by six lengths —
// left/right/width horizontally, top/bottom/height vertically, each in pixels, percent
// of that box's size, or auto. A relative node is a flex item of its parent's content
// box: items follow each other along the parent's direction (row or column) with `gap`
// between them and share the free space by `flex_grow`; what is still free the parent's
// `justify_content` spreads along the line. Across the line each item is aligned by its
// `align_self`, else its parent's `align_items` (stretch fills the line when the item's
// size across is auto). Then items shift by their own left/top (or right/bottom)
// offsets. `display: None` removes a node and its subtree from the layout.
//
// Percent padding is of the parent's content width on every side, as in CSS; in
// measuring an auto size, the padding in percent of the nodes inside counts as zero
// (CSS's rule for such cyclic percentages).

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
/// Where the free space of a line goes: Start, End and Center move the items together;
/// the Space kinds put it between items (Between), around each (Around, half at the
/// ends) or evenly between and at the ends. Without free space the Space kinds pack at
/// the start (Between) or centre (Around, Evenly) and the items overflow.
enum class JustifyContent { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class AlignItems { Stretch, Start, End, Center };
/// Auto takes the parent's AlignItems.
enum class AlignSelf { Auto, Stretch, Start, End, Center };

/// Lengths for the four sides of a box.
struct UiRect {
  Val left, right, top, bottom;
  static UiRect all(Val v) { return {v, v, v, v}; }
};

struct Node {
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  Val left, top, right, bottom, width, height;
  /// Bounds of the width (pixels or percent of the parent's content width; auto: none),
  /// applied to a width set, stretched or measured (not to what flex_grow adds).
  Val min_width, max_width;
  FlexDirection flex_direction = FlexDirection::Row;
  JustifyContent justify_content = JustifyContent::Start;
  AlignItems align_items = AlignItems::Stretch;
  AlignSelf align_self = AlignSelf::Auto;
  float flex_grow = 0;
  /// Between flex items, in pixels.
  float gap = 0;
  /// Border thickness in pixels on every side.
  float border = 0;
  /// Between the border and the content; auto is zero, negative lengths count as zero.
  UiRect padding;
};

struct BackgroundColor {
  render::LinearRgba color;
};
struct BorderColor {
  render::LinearRgba color;
};

/// Rounds the four corners of the node's background, border and shadow by `radius`
/// pixels, at most half the node's shorter side.
struct BorderRadius {
  float radius = 0;
};

/// A shadow drawn under the node: its box moved by `offset` and grown by `spread` on each
/// side, in `color`, its edge softened over `blur` pixels (centred on the edge, as a
/// Gaussian of standard deviation blur / 2 would be, drawn as stacked translucent boxes).
struct BoxShadow {
  render::LinearRgba color{0, 0, 0, 1};
  float offset_x = 0, offset_y = 0;
  float spread = 0;
  float blur = 0;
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

/// Shows an image asset over the node's content box.
struct ImageNode {
  asset::Handle<image::Image> image;
};

/// Shows the image target of a camera over the node's content box.
struct ViewportNode {
  ecs::Entity camera;
};

/// On a root node: the camera into whose target the tree is drawn.
struct UiTargetCamera {
  ecs::Entity camera;
};

struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

/// Where the layout put the node, in the target's logical pixels from its top-left.
struct ComputedNode {
  float x = 0, y = 0, width = 0, height = 0;
  /// The border plus the padding on each side, in pixels.
  Insets content_inset;

  ComputedNode() = default;
  ComputedNode(float x_, float y_, float width_, float height_, Insets inset = {})
      : x(x_), y(y_), width(width_), height(height_), content_inset(inset) {}

  /// The box inside the border and the padding (never of negative size).
  ComputedNode content_box() const;
  friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

}  // namespace app_framework::ui
