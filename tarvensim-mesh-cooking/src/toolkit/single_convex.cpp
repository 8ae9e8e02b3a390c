/*
 * Builds one convex hull around a scaled mesh and falls back to a box around its bounds when the
 * mesh has too many vertices, is degenerate or is refused by the hull builder. The outcome is a
 * hull, a box or a failure text, so a caller can tell an exact result from a substitute. Both
 * routes measure the vertices after scaling and finish with the same conversion to ConvexHullData.
 */
#include "tarvensim_mesh_cooking/toolkit/single_convex.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_mesh_cooking::toolkit::single_convex {
namespace {

constexpr std::string_view kTarget = "tarvensim_mesh_cooking::toolkit::single_convex";

using tarven_utils::text::debug;

std::string construction_failed(phys_geom::convex_hull::ConvexHullConstructError error) {
  return fmt::format("convex hull construction failed: {}", phys_geom::convex_hull::debug(error));
}

/// Minimum and maximum corner of the vertices times `scale`; empty when a scaled
/// coordinate is infinite or NaN.
std::optional<std::pair<Eigen::Vector3f, Eigen::Vector3f>> scaled_bounds(const CanonicalMesh& mesh,
                                                                         const Eigen::Vector3f& scale) {
  const float inf = std::numeric_limits<float>::infinity();
  // Inverted infinities let the first vertex set both corners. With no vertices they would be
  // returned unchanged, so both callers rule out an empty mesh first.
  Eigen::Vector3f lower = Eigen::Vector3f::Constant(inf);
  Eigen::Vector3f upper = Eigen::Vector3f::Constant(-inf);
  for (const Eigen::Vector3f& v : mesh.vertices) {
    // Each vertex is scaled before it is compared, because a negative factor swaps the ends of an
    // axis: the range 1 to 2 times -1 is -2 to -1.
    const Eigen::Vector3f p = v.cwiseProduct(scale);
    if (!p.allFinite()) return std::nullopt;
    lower = lower.cwiseMin(p);
    upper = upper.cwiseMax(p);
  }
  return std::pair{lower, upper};
}

// The box is the last resort: when it cannot be built either, its error becomes the final failure.
SingleConvexOutcome box_fallback(const CanonicalMesh& mesh, const Eigen::Vector3f& scale) {
  auto box = build_aabb_convex_hull_data(mesh, scale);
  if (!box) return Failed{std::move(box.error())};
  return AabbFallback{std::move(*box)};
}

}  // namespace

std::expected<std::pair<ConvexMesh, ConvexHullConstructState>, std::string> build_convex_mesh(
    std::span<const Eigen::Vector3f> points) {
  auto built = phys_geom::convex_hull::build_convex_mesh(points, false);
  if (!built) return std::unexpected(construction_failed(built.error()));
  return std::move(*built);
}

SingleConvexOutcome build_single_convex_hull(const CanonicalMesh& mesh, const std::optional<Eigen::Vector3f>& scale) {
  const Eigen::Vector3f factor = scale.value_or(Eigen::Vector3f::Ones());
  const std::size_t count = mesh.vertices.size();
  if (count > kVertexLimit) {
    TARVEN_LOG_WARN(kTarget, "mesh {} has {} vertices; using AABB convex hull fallback", debug(mesh.name), count);
    return box_fallback(mesh, factor);
  }
  // An empty mesh gets no bounds and so counts as degenerate below. The box then refuses it too,
  // and the outcome is a failure that reports invalid bounds.
  const auto bounds = count == 0 ? std::nullopt : scaled_bounds(mesh, factor);
  // Degenerate: a non-finite corner or extent (the extent may overflow on its own), or
  // an axis no thicker than the minimum extent.
  const bool degenerate = !bounds || !(bounds->second - bounds->first).allFinite() ||
                          !((bounds->second - bounds->first).array() > kMinExtent).all();
  if (degenerate) {
    TARVEN_LOG_WARN(kTarget, "mesh {} has degenerate bounds; using AABB convex hull fallback", debug(mesh.name));
    return box_fallback(mesh, factor);
  }
  // Face normals and plane offsets of the collision hull are products of two
  // coordinates: an extent whose square overflows leaves no hull at all.
  if (const Eigen::Vector3f extent = bounds->second - bounds->first; !std::isfinite(extent.squaredNorm())) {
    return Failed{fmt::format("mesh {} spans {}, whose square overflows a 32-bit float: no collision hull can be made",
                              debug(mesh.name), debug(extent.maxCoeff()))};
  }
  auto built = phys_geom::convex_hull::build_convex_mesh(mesh.vertices, factor, false);
  if (!built) {
    TARVEN_LOG_WARN(kTarget, "failed to build convex hull for mesh {}, error = {}; using AABB convex hull fallback",
                    debug(mesh.name), construction_failed(built.error()));
    return box_fallback(mesh, factor);
  }
  // A state other than Success is only logged here and the hull is still used, whereas the box
  // builder below treats such a state as an error.
  if (built->second != ConvexHullConstructState::Success) {
    TARVEN_LOG_WARN(kTarget, "single-convex for mesh {} state: {}", debug(mesh.name),
                    phys_geom::convex_hull::debug(built->second));
  }
  auto hull = convex_mesh_to_hull_data(std::move(built->first));
  if (!hull) return Failed{std::move(hull.error())};
  return Hull{std::move(*hull)};
}

std::expected<ConvexHullData, std::string> build_aabb_convex_hull_data(const CanonicalMesh& mesh,
                                                                       const Eigen::Vector3f& scale) {
  const std::string invalid = fmt::format("mesh {} has invalid bounds", debug(mesh.name));
  if (mesh.vertices.empty()) return std::unexpected(invalid);
  const auto bounds = scaled_bounds(mesh, scale);
  if (!bounds) return std::unexpected(invalid);
  Eigen::Vector3f lower = bounds->first;
  Eigen::Vector3f upper = bounds->second;
  for (int axis = 0; axis < 3; ++axis) {
    // A thin axis is widened to 0.001 around its middle, so a flat z of 2 becomes 1.9995 to
    // 2.0005. This gives a flat or even single-point mesh a box with volume.
    if (upper[axis] - lower[axis] < kMinExtent) {
      const float middle = (lower[axis] + upper[axis]) * 0.5f;
      lower[axis] = middle - 0.0005f;
      upper[axis] = middle + 0.0005f;
    }
  }
  const Eigen::Vector3f extent = upper - lower;
  // The widening can vanish at large coordinates: near 100000 neighbouring floats are about 0.008
  // apart, so adding 0.0005 changes nothing and the axis keeps zero extent. Such a box is refused
  // here.
  if (!extent.allFinite() || !(extent.array() > 0.0f).all()) return std::unexpected(invalid);

  std::array<Eigen::Vector3f, 8> corners;
  // Bits 0, 1 and 2 of k choose the upper end of x, y and z. For k = 5 the corner is upper x,
  // lower y, upper z.
  for (int k = 0; k < 8; ++k) {
    corners[k] = {(k & 1) ? upper.x() : lower.x(), (k & 2) ? upper.y() : lower.y(), (k & 4) ? upper.z() : lower.z()};
  }
  auto built = phys_geom::convex_hull::build_convex_mesh(corners, false);
  if (!built) return std::unexpected(construction_failed(built.error()));
  if (built->second != ConvexHullConstructState::Success) {
    return std::unexpected(fmt::format("AABB convex hull fallback for mesh {} produced non-success state: {}",
                                       debug(mesh.name), phys_geom::convex_hull::debug(built->second)));
  }
  return convex_mesh_to_hull_data(std::move(built->first));
}

// Takes the mesh by value so that its vertices can be moved out. Indices are grouped in threes and
// an incomplete group at the end is ignored: 7 indices give 2 triangles.
std::expected<ConvexHullData, std::string> convex_mesh_to_hull_data(ConvexMesh mesh) {
  std::vector<convex::Triangle> triangles;
  triangles.reserve(mesh.indices.size() / 3);
  for (std::size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
    triangles.push_back({mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
  }
  auto hull = ConvexHullData::create(std::move(mesh.vertices), std::move(triangles));
  if (!hull) return std::unexpected(hull.error().message());
  return std::move(*hull);
}

}  // namespace tarvensim_mesh_cooking::toolkit::single_convex
