/*
 * Turns cooked convex hulls into backend hulls and appends their ids to the collision shapes. Each
 * hull is rebuilt with polygon faces where possible and from its triangles otherwise. The first
 * hull that cannot be built ends the run with an error, and those added before it stay in the
 * shape set.
 */
#include "tarvensim_collision/low/model/prepared_convex_hulls.hpp"

#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_collision/low/model/hull_faces.hpp"

namespace tarvensim_collision::low::model {

namespace {

using phys_collision::shapes::convex_hull::ConvexHull;
using phys_collision::shapes::convex_hull::ConvexHullConstructState;

/// The collision hull of a cooked hull: the polygon faces of the convex hull of its
/// vertices, or, when there is none (they span no volume), its own triangles.
std::optional<std::pair<ConvexHull, ConvexHullConstructState>> collision_hull(
    const tarvensim_mesh_cooking::convex::ConvexHullData& hull) {
  if (const std::optional<HullPolygons> polygons = hull_faces(hull.vertices())) {
    return phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(
        polygons->vertices, polygons->face_starts, polygons->indices);
  }
  // The triangles are flattened to three indices each: (0, 1, 2) and (0, 2, 3) become 0 1 2 0 2 3.
  std::vector<std::uint32_t> indices;
  for (const auto& triangle : hull.triangles()) indices.insert(indices.end(), triangle.begin(), triangle.end());
  return phys_collision::shapes::convex_hull::build_hull_from_convex_mesh(hull.vertices(), indices);
}

}  // namespace

std::expected<void, std::string> add_prepared_convex_hulls(
    ComplexLowCollisionShapes& shapes, const tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts& cooked) {
  using phys_collision::shapes::convex_hull::ConvexHullConstructError;
  using phys_collision::shapes::convex_hull::debug;
  for (std::size_t i = 0; i < cooked.hulls.size(); ++i) {
    auto built = collision_hull(cooked.hulls[i]);
    if (!built) {
      // The mesh name serves only the error text, and a hull without one is reported without it.
      std::optional<std::string> mesh = cooked.mesh_of_hull(i);
      std::string of_mesh = mesh ? fmt::format(" of mesh {}", tarven_utils::text::debug(*mesh)) : "";
      return std::unexpected(fmt::format("failed to create backend convex hull{}: {}", of_mesh,
                                         debug(ConvexHullConstructError::Degenerate)));
    }
    // A hull came back even though the state is not Success, so it is logged and still added
    // below.
    if (built->second != ConvexHullConstructState::Success) {
      TARVEN_LOG_WARN("tarvensim_collision::low::model",
                      "backend convex hull construction returned non-success state: {}", debug(built->second));
    }
    // Exactly one id is added per cooked hull, in order, because convert_shape uses a hull's id as
    // its position in this list; skipping one would shift all later hulls.
    shapes.convex_hull_ids.push_back(shapes.shape_sets.set_mut<ConvexHull>().insert(std::move(built->first)));
  }
  return {};
}

}  // namespace tarvensim_collision::low::model
