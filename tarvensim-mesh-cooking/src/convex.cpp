/*
 * Gates the creation of hull data: the constructor is private, so outside code gets its first hull
 * through the checks here, which stop at the first violation and report it as a typed error. The
 * bound is computed last, from vertices already known to be finite, and is stored beside them.
 */
#include "tarvensim_mesh_cooking/convex.hpp"

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace tarvensim_mesh_cooking::convex {
namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string ConvexHullDataError::message() const {
  return std::visit(
      Overloaded{
          [](const EmptyVertexList&) { return std::string("convex hull must contain at least one vertex"); },
          [](const EmptyTriangleList&) { return std::string("convex hull must contain at least one triangle"); },
          [](const NonFiniteVertex& e) {
            return fmt::format("convex hull vertex {} contains non-finite coordinates", e.vertex);
          },
          [](const TriangleVertexOutOfRange& e) {
            return fmt::format("convex hull triangle {} references vertex {}, but vertex count is {}", e.triangle,
                               e.vertex, e.vertex_count);
          },
          [](const ZeroSizedBound&) { return std::string("convex hull vertices produce a zero-sized bound"); },
      },
      static_cast<const variant&>(*this));
}

std::expected<ConvexHullData, ConvexHullDataError> ConvexHullData::create(std::vector<Eigen::Vector3f> vertices,
                                                                          std::vector<Triangle> triangles) {
  if (vertices.empty()) return std::unexpected(EmptyVertexList{});
  if (triangles.empty()) return std::unexpected(EmptyTriangleList{});
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    for (const std::uint32_t index : triangles[t]) {
      // With 4 vertices, index 3 passes and index 4 fails.
      if (index >= vertices.size()) return std::unexpected(TriangleVertexOutOfRange{t, index, vertices.size()});
    }
  }
  // Must run before the bound is built, since NaN makes the minimum and maximum unreliable.
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    if (!vertices[v].allFinite()) return std::unexpected(NonFiniteVertex{v});
  }
  // Seeded from a real vertex, not zero, which would pull the origin into the box.
  phys_geom::aabb3::Aabb3 bound{vertices.front(), vertices.front()};
  for (const Eigen::Vector3f& v : vertices) {
    bound.min = bound.min.cwiseMin(v);
    bound.max = bound.max.cwiseMax(v);
  }
  // Equal only when all three axes match, so a flat hull from (0, 0, 0) to (1, 1, 0) passes.
  if (bound.min == bound.max) return std::unexpected(ZeroSizedBound{});
  return ConvexHullData(std::move(vertices), std::move(triangles), bound);
}

}  // namespace tarvensim_mesh_cooking::convex
