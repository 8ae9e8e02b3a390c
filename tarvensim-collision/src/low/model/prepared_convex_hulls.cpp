#include "tarvensim_collision/low/model/prepared_convex_hulls.hpp"

#include <fmt/format.h>

#include "phys_collision/shapes/convex_hull_polygons.hpp"
#include "tarven_log/log.hpp"
#include "tarvensim_collision/low/model/hull_faces.hpp"

namespace tarvensim_collision::low::model {

std::expected<void, std::string> add_prepared_convex_hulls(
    ComplexLowCollisionShapes& shapes, std::span<const tarvensim_mesh_cooking::convex::ConvexHullData> hulls) {
  using phys_collision::shapes::convex_hull::ConvexHull;
  using phys_collision::shapes::convex_hull::ConvexHullConstructError;
  using phys_collision::shapes::convex_hull::ConvexHullConstructState;
  using phys_collision::shapes::convex_hull::debug;
  for (const auto& hull : hulls) {
    const std::optional<HullPolygons> polygons = hull_faces(hull.vertices());
    auto built = polygons ? phys_collision::shapes::convex_hull::build_hull_from_convex_polygons(
                                polygons->vertices, polygons->face_starts, polygons->indices)
                          : std::nullopt;
    if (!built) {
      return std::unexpected(
          fmt::format("failed to create backend convex hull: {}", debug(ConvexHullConstructError::Degenerate)));
    }
    if (built->second != ConvexHullConstructState::Success) {
      TARVEN_LOG_WARN("tarvensim_collision::low::model",
                      "backend convex hull construction returned non-success state: {}", debug(built->second));
    }
    shapes.convex_hull_ids.push_back(shapes.shape_sets.set_mut<ConvexHull>().insert(std::move(built->first)));
  }
  return {};
}

}  // namespace tarvensim_collision::low::model
