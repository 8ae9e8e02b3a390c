#pragma once

// Where Batches::push sends a pair, by the kinds of its two shapes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "phys_collision/collision_tasks/batch_kind.hpp"
#include "phys_collision/shapes/shape.hpp"

namespace phys_collision::collision_tasks::batches {

enum class RouteKind : std::uint8_t {
  /// Into `batch`, exchanged when `flipped`.
  Batch,
  /// To the plug-in of shape A (A is a plug-in shape, B is not).
  PluginA,
  /// To the plug-in of shape B.
  PluginB,
  /// Ignored: no slot, no item, no report.
  Drop,
};

struct Route {
  RouteKind kind = RouteKind::Drop;
  BatchKind batch = BatchKind::SphereSphere;
  /// The pair enters the batch as (B, A).
  bool flipped = false;

  friend bool operator==(const Route&, const Route&) = default;
};

/// The routes by kind of A (rows) and kind of B (columns), both in ShapeKind order.
extern const std::array<std::array<Route, 9>, 9> ROUTES;

/// The route of a pair whose first shape is of kind `a` and second of kind `b`.
/// Two infinite planes, and an SDF shape with a hull, plane, ellipsoid or height
/// field, are dropped. Inline: asked for every pair pushed.
inline Route route(shapes::shape::ShapeKind a, shapes::shape::ShapeKind b) {
  return ROUTES[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

}  // namespace phys_collision::collision_tasks::batches
