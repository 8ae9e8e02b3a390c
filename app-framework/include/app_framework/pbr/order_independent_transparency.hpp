#pragma once

// Order-independent transparency: a 3-D camera with OrderIndependentTransparencySettings
// draws its blended meshes (alpha modes Blend, Premultiplied and Add) without sorting.
// Their fragment shader appends each fragment, premultiplied colour and depth, to its
// pixel's list (a head index per pixel, a node buffer shared by the view and an atomic
// node counter); then one full-screen pass walks each pixel's list, keeps the
// sorted_fragment_max_count nearest fragments sorted by depth (insertion sort) and
// composites them over the opaque colour front to back:
//   C = Σ cᵢ·Πⱼ₍ⱼ<ᵢ₎(1 − αⱼ),  T = Π(1 − αᵢ),  result = C + T·opaque   (cᵢ premultiplied)
// Fragments beyond the maximum lie behind all kept ones; they are merged into one layer
// behind them, order-independently: its transmittance is their exact Π(1 − αᵢ) and its
// colour their alpha-weighted mean, (Σcᵢ / Σαᵢ)·(1 − Π(1 − αᵢ)) (Σcᵢ when Σαᵢ = 0).
// Fragments with alpha below alpha_threshold are dropped; so are those arriving when
// the node buffer (width × height × fragments_per_pixel_average nodes) is full.
// Multiply-blended meshes, materials whose forward shader has no variant with the def
// ORDER_INDEPENDENT_TRANSPARENCY (the standard material's has) and other items of the
// transparent phase (gizmos, splats) stay sorted and are drawn after the resolve. The
// buffers are cleared every frame and follow the view's size. Cameras without the
// settings, with invalid settings (one error is logged per camera) or on a device
// without fragmentStoresAndAtomics or five bind groups keep sorted blending.

#include <cstdint>
#include <expected>
#include <string>

#include "app_framework/app/app.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/render/core_3d.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

/// The most fragments a pixel's sort keeps (the resolve pass's array).
inline constexpr std::uint32_t max_sorted_fragment_count = 32;
/// Bytes of one stored fragment: colour as four halves, depth, the next node.
inline constexpr std::uint32_t oit_fragment_node_bytes = 16;

/// A camera component.
struct OrderIndependentTransparencySettings {
  /// Fragments kept per pixel after sorting, 1 to max_sorted_fragment_count.
  std::uint32_t sorted_fragment_max_count = 8;
  /// Sizes the fragment buffer: width × height × this many nodes (finite, above 0).
  float fragments_per_pixel_average = 4.0f;
  /// Fragments whose alpha is below it are dropped (0 to 1).
  float alpha_threshold = 0.0f;
  bool operator==(const OrderIndependentTransparencySettings&) const = default;
};

/// The settings' error, naming the field and its range, or nothing when they are valid.
std::expected<void, std::string> validate(const OrderIndependentTransparencySettings& settings);

/// Nodes in the fragment buffer of a `width` × `height` view:
/// ⌈width · height · average⌉, at least 1 and at most `max_nodes` (what one storage
/// buffer binding can hold). The settings must be valid.
std::uint64_t oit_fragment_capacity(const OrderIndependentTransparencySettings& settings, std::uint32_t width,
                                    std::uint32_t height, std::uint64_t max_nodes);

/// Whether meshes of `mode` go through the fragment lists in a view that has them.
bool uses_fragment_lists(const AlphaMode& mode);

/// A view's phase of blended meshes stored into fragment lists, in queue order.
struct OrderIndependentTransparent3d {
  using Item = render::Transparent3dItem;
};

/// Extracts the settings to the views, logs invalid ones and, with a device that
/// supports it, adds the fragment-list and resolve passes. PbrPlugin adds it.
class OrderIndependentTransparencyPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::OrderIndependentTransparencySettings,
                 "app_framework::pbr::OrderIndependentTransparencySettings");
TARVEN_TYPE_NAME(app_framework::pbr::OrderIndependentTransparencyPlugin,
                 "app_framework::pbr::OrderIndependentTransparencyPlugin");
