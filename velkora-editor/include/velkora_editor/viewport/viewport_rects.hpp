#pragma once

// The rectangle arithmetic of a viewport pane, in logical points unless named physical:
// the floating toolbar's strip and item slots, where the camera image goes, and how a
// window camera's viewport is fitted to an aspect ratio.

#include <optional>
#include <span>
#include <vector>

#include "app_framework/render/camera.hpp"
#include "app_framework/tiles/rect.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace velkora_editor::viewport {

using app_framework::tiles::Rect;

/// The margin of the floating toolbar from the pane's edges.
inline constexpr float toolbar_margin = 12.0f;
/// Every toolbar item gets at least this width, and exactly this height.
inline constexpr float toolbar_item_size = 32.0f;
/// The space between two toolbar items.
inline constexpr float toolbar_item_gap = 8.0f;
/// How far below a pane's top the toolbar strip ends: the margin, a row of items and 16
/// below it (room for the strip's scroll bar). Overlays in the pane start here to stay
/// clear of the toolbar.
inline constexpr float toolbar_strip_bottom = toolbar_margin + toolbar_item_size + 16.0f;

/// The toolbar strip: 12 in from the pane's left, top and right, 48 high (a 32 row and
/// 16) but not past the pane's bottom; none for a pane 12 points or less wide or high.
std::optional<Rect> toolbar_strip(const Rect& pane);

/// The slots of a row of items with `widths` starting at `origin`: each max(width, 32)
/// by 32 (a not-a-number width counts 32), 8 apart.
std::vector<Rect> toolbar_item_slots(app_framework::tiles::Vec2 origin, std::span<const float> widths);

/// Where a `width`×`height` pixel image is painted in `pane`: one pixel per point when not
/// fitted, stretched over the pane when fitted freely, else the largest centred
/// rectangle of the image's aspect ratio; the empty rectangle at the pane's centre for
/// an empty image or an inverted pane.
Rect image_rect(const Rect& pane, std::uint32_t width, std::uint32_t height, const ViewportImageScale& scale);

/// `viewport` narrowed or flattened about its centre to `aspect` (width ÷ height), never
/// grown and never below 1 pixel; unchanged for a non-finite or non-positive aspect or
/// an empty viewport. An odd leftover pixel goes right or down.
app_framework::render::Viewport fit_camera_viewport_aspect(const app_framework::render::Viewport& viewport,
                                                           float aspect);

}  // namespace velkora_editor::viewport
