#include "usd2vsd_rs/geometry/build_geoms.hpp"

#include <algorithm>
#include <variant>

#include "usd2vsd_rs/geometry/mesh_geom.hpp"
#include "usd2vsd_rs/geometry/primitive_geom.hpp"

namespace usd2vsd_rs::geometry {

namespace geom = velkora_scene_descriptor::multibody::geom;
using velkora_usd_scene::MessageError;
using velkora_usd_scene::UsdGeometry;

namespace {

/// Mass and filtered pairs on a collider are not converted.
void record_collider_features(const std::filesystem::path& source_path, const UsdGeometry& geometry,
                              std::optional<std::string_view> ancestor,
                              diagnostic::ConverterDiagnostics& diagnostics) {
  const auto& collision = *geometry.collision;
  if (ancestor && *ancestor != geometry.path && collision.mass) {
    const auto& mass = *collision.mass;
    if (mass.mass || mass.density || mass.center_of_mass || mass.diagonal_inertia || mass.principal_axes)
      diagnostics.record_unsupported_path(source_path, geometry.path, "PhysicsMassAPI on collider",
                                          "collider mass-property aggregation is unsupported");
  }
  if (collision.filtered_pairs)
    diagnostics.record_unsupported_path(source_path, geometry.path, "PhysicsFilteredPairsAPI.filteredPairs",
                                        "collision-level filtered pairs cannot be represented by VSD link pairs");
}

}  // namespace

std::expected<void, MessageError> build_geoms(const velkora_usd_scene::UsdStage& stage,
                                              const std::filesystem::path& source_path,
                                              std::vector<UsdGeometry> geometries, graph::SceneGraph& graph,
                                              diagnostic::ConverterDiagnostics& diagnostics) {
  std::ranges::stable_sort(geometries, {}, &UsdGeometry::path);
  for (const UsdGeometry& geometry : geometries) {
    const std::optional<std::string_view> ancestor = util::nearest_rigid_ancestor(geometry.path, graph.rigid_bodies);
    if (geometry.collision) record_collider_features(source_path, geometry, ancestor, diagnostics);

    std::vector<geom::Geometry> produced;
    if (const auto* mesh = std::get_if<velkora_usd_scene::usd_geometry::Mesh>(&geometry.kind)) {
      auto geoms = convert_mesh(stage, geometry, *mesh, ancestor, graph);
      if (!geoms) return std::unexpected(geoms.error());
      produced = std::move(*geoms);
    } else {
      auto primitive = convert_primitive(stage, geometry, ancestor, graph);
      if (!primitive) return std::unexpected(primitive.error());
      produced.push_back(std::move(*primitive));
    }
    auto& target = ancestor ? graph.link_geoms[*ancestor] : graph.world_geoms;
    std::ranges::move(produced, std::back_inserter(target));
  }
  return {};
}

}  // namespace usd2vsd_rs::geometry
