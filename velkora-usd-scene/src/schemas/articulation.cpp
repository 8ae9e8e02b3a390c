#include "velkora_usd_scene/schemas/articulation.hpp"

namespace velkora_usd_scene {

std::expected<UsdPhysicsFilteredPairs, MessageError> UsdPhysicsFilteredPairs::read_api_schema_view(
    const View& view, UsdSchemaReadContext&) {
  return UsdPhysicsFilteredPairs{view.relationship_targets("physics:filteredPairs")};
}

std::expected<PhysxArticulationApi, MessageError> PhysxArticulationApi::read_api_schema_view(const View& view,
                                                                                             UsdSchemaReadContext&) {
  PhysxArticulationApi api;
  auto enabled = bool_attribute(view.attribute("physxArticulation:articulationEnabled"));
  if (!enabled) return std::unexpected(enabled.error());
  api.articulation_enabled = *enabled;
  auto positions = int_attribute(view.attribute("physxArticulation:solverPositionIterationCount"));
  if (!positions) return std::unexpected(positions.error());
  api.solver_position_iteration_count = *positions;
  auto velocities = int_attribute(view.attribute("physxArticulation:solverVelocityIterationCount"));
  if (!velocities) return std::unexpected(velocities.error());
  api.solver_velocity_iteration_count = *velocities;
  auto sleep = numeric_attribute(view.attribute("physxArticulation:sleepThreshold"));
  if (!sleep) return std::unexpected(sleep.error());
  api.sleep_threshold = *sleep;
  auto stabilization = numeric_attribute(view.attribute("physxArticulation:stabilizationThreshold"));
  if (!stabilization) return std::unexpected(stabilization.error());
  api.stabilization_threshold = *stabilization;
  auto self_collisions = bool_attribute(view.attribute("physxArticulation:enabledSelfCollisions"));
  if (!self_collisions) return std::unexpected(self_collisions.error());
  api.enabled_self_collisions = *self_collisions;
  return api;
}

SchemaRead<UsdPhysicsArticulation> UsdPhysicsArticulation::read(const UsdStage& stage, std::string_view path,
                                                                UsdSchemaReadContext& context) {
  auto root = UsdSingleApplyApiView<"PhysicsArticulationRootAPI">::get(stage, path);
  if (!root) return std::unexpected(root.error());
  if (!*root) return std::nullopt;
  auto physx = read_api_schema<PhysxArticulationApi>(stage, path, context);
  if (!physx) return std::unexpected(physx.error());
  auto pairs = read_api_schema<UsdPhysicsFilteredPairs>(stage, path, context);
  if (!pairs) return std::unexpected(pairs.error());
  return UsdPhysicsArticulation{std::string(path), std::move(*physx), std::move(*pairs)};
}

}  // namespace velkora_usd_scene
