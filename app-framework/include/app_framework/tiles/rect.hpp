#pragma once

// Points and axis-aligned rectangles in logical pixels, y downward.

namespace app_framework::tiles {

struct Vec2 {
  float x = 0, y = 0;

  friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  Vec2 min, max;

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  float area() const { return width() * height(); }
  /// Half-open: the maximum edges belong to the neighbour.
  bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  Vec2 center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace app_framework::tiles
