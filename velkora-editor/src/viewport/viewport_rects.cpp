/*
 * Holds the viewport's layout arithmetic: the toolbar strip and its item slots, the rectangle an
 * image takes in a pane, and the trimming of a camera viewport to an aspect ratio. The functions
 * share no state, and degenerate input is answered with an empty or unchanged result instead of an
 * error.
 */
#include "velkora_editor/viewport/viewport_rects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora_editor::viewport {

namespace render = app_framework::render;
using app_framework::tiles::Vec2;

std::optional<Rect> toolbar_strip(const Rect& pane) {
  // The negated comparison also turns away panes with NaN edges.
  if (!(pane.max.x > pane.min.x + toolbar_margin && pane.max.y > pane.min.y + toolbar_margin)) return std::nullopt;
  return Rect{{pane.min.x + toolbar_margin, pane.min.y + toolbar_margin},
              {pane.max.x - toolbar_margin, std::min(pane.min.y + toolbar_strip_bottom, pane.max.y)}};
}

std::vector<Rect> toolbar_item_slots(Vec2 origin, std::span<const float> widths) {
  std::vector<Rect> slots;
  float x = origin.x;
  for (const float wanted : widths) {
    if (!slots.empty()) x += toolbar_item_gap;
    // NaN is tested separately because std::max would return it. If the item size were 24 and the
    // gap 4, widths 10 and 50 starting at x = 0 would give slots 0 to 24 and 28 to 78.
    const float width = std::isnan(wanted) ? toolbar_item_size : std::max(wanted, toolbar_item_size);
    slots.push_back({{x, origin.y}, {x + width, origin.y + toolbar_item_size}});
    x += width;
  }
  return slots;
}

Rect image_rect(const Rect& pane, std::uint32_t width, std::uint32_t height, const ViewportImageScale& scale) {
  const Vec2 centre = pane.center();
  const auto centred = [&](float w, float h) {
    return Rect{{centre.x - w / 2, centre.y - h / 2}, {centre.x + w / 2, centre.y + h / 2}};
  };
  // A zero-sized image or an inverted pane collapses to a point at the pane's centre; this also
  // keeps zero out of the divisions below.
  if (width == 0 || height == 0 || pane.min.x > pane.max.x || pane.max.y < pane.min.y) return {centre, centre};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (!scale.fit_to_size) return centred(w, h);
  if (!scale.keep_aspect_ratio) return pane;
  // s = min(pane width ÷ w, pane height ÷ h), not below 0 (a NaN counts 0).
  const float s = std::min(pane.width() / w, pane.height() / h);
  // The smaller ratio keeps the whole image inside the pane: 1600 by 900 in an 800 by 800 pane
  // gives min(0.5, 0.89) = 0.5, so 800 by 450, centred.
  const float fitted = s > 0 ? s : 0.0f;
  return centred(w * fitted, h * fitted);
}

namespace {

/// round(value), halves away from zero, saturated to u32; 0 becomes 1 and the result
/// never exceeds `old`.
std::uint32_t fitted_length(float value, std::uint32_t old) {
  const float rounded = std::round(value);
  std::uint32_t length = 0;
  // The u32 maximum becomes 4294967296 as a float, so this test must come before the cast, which
  // would be undefined from there on.
  if (rounded >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
    length = std::numeric_limits<std::uint32_t>::max();
  else if (rounded > 0)
    length = static_cast<std::uint32_t>(rounded);
  // The cap stops float rounding from enlarging the side. Callers pass a nonzero `old`, so the
  // result is at least 1.
  return std::min(std::max(length, 1u), old);
}

}  // namespace

// Only one side is shortened, and the result is centred in the old viewport. For 1920 by 1080 and
// aspect 4/3, the width becomes 1440 and x moves right by 240. An aspect that is not finite and
// positive leaves the viewport as it is.
render::Viewport fit_camera_viewport_aspect(const render::Viewport& viewport, float aspect) {
  if (!std::isfinite(aspect) || !(aspect > 0)) return viewport;
  if (viewport.width == 0 || viewport.height == 0) return viewport;
  const float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
  render::Viewport fitted = viewport;
  if (w / h > aspect) {
    fitted.width = fitted_length(aspect * h, viewport.width);
  } else {
    fitted.height = fitted_length(w / aspect, viewport.height);
  }
  // The fitted sides never exceed the old ones, so these subtractions cannot wrap. An odd
  // remainder of 5 puts 2 pixels before the viewport and 3 after it.
  fitted.x += (viewport.width - fitted.width) >> 1;
  fitted.y += (viewport.height - fitted.height) >> 1;
  return fitted;
}

}  // namespace velkora_editor::viewport
