#pragma once

// One convex hull for a mesh, with the padded bounding box standing in whenever the
// mesh is too large or too flat or its hull cannot be built.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include <Eigen/Core>

#include "phys_geom/convex_hull/convex_hull.hpp"
#include "tarvensim_mesh_cooking/convex.hpp"
#include "tarvensim_mesh_cooking/toolkit/canonical_mesh.hpp"

namespace tarvensim_mesh_cooking::toolkit::single_convex {

using canonicalize::CanonicalMesh;
using convex::ConvexHullData;
using phys_geom::convex_hull::ConvexHullConstructState;
using phys_geom::convex_hull::ConvexMesh;

/// More vertices than this go straight to the box.
inline constexpr std::size_t kVertexLimit = 1'000'000;
/// A thinner axis (scaled units) is degenerate; the box pads it to this thickness.
inline constexpr float kMinExtent = 0.001f;

/// The hull of a point set, or "convex hull construction failed: Degenerate".
std::expected<std::pair<ConvexMesh, ConvexHullConstructState>, std::string> build_convex_mesh(
    std::span<const Eigen::Vector3f> points);

struct Hull {
  ConvexHullData hull;
};
struct AabbFallback {
  ConvexHullData hull;
};
struct Failed {
  std::string message;
};
using SingleConvexOutcome = std::variant<Hull, AabbFallback, Failed>;

/// The hull of the mesh's vertices times `scale` (absent: 1), or the padded box.
SingleConvexOutcome build_single_convex_hull(const CanonicalMesh& mesh, const std::optional<Eigen::Vector3f>& scale);

/// The hull of the scaled vertices' bounding box, each axis thinner than 0.001 padded
/// to 0.001 about its middle.
std::expected<ConvexHullData, std::string> build_aabb_convex_hull_data(const CanonicalMesh& mesh,
                                                                       const Eigen::Vector3f& scale);

/// The hull's vertices and its index list in groups of three (a trailing partial group dropped).
std::expected<ConvexHullData, std::string> convex_mesh_to_hull_data(ConvexMesh mesh);

}  // namespace tarvensim_mesh_cooking::toolkit::single_convex
