#pragma once

// The collision settings of one prim: PhysicsCollisionAPI, PhysicsMeshCollisionAPI, the
// legacy PhysX collider attributes, and the mass and filtered pairs of the same prim.

#include <expected>
#include <optional>
#include <string_view>

#include "velkora_usd_scene/schema_reader.hpp"
#include "velkora_usd_scene/schemas/articulation.hpp"
#include "velkora_usd_scene/schemas/mass.hpp"

namespace velkora_usd_scene {

enum class MeshCollisionApproximation {
  None,
  ConvexHull,
  ConvexDecomposition,
  BoundingSphere,
  BoundingCube,
  MeshSimplification,
  Sdf,
};

/// "physics:approximation" of a prim with PhysicsMeshCollisionAPI: `None` when not
/// authored; an unknown token is an error.
struct UsdPhysicsMeshCollisionApi {
  using View = UsdSingleApplyApiView<"PhysicsMeshCollisionAPI">;

  MeshCollisionApproximation approximation = MeshCollisionApproximation::None;

  bool operator==(const UsdPhysicsMeshCollisionApi&) const = default;

  static std::expected<UsdPhysicsMeshCollisionApi, MessageError> read_api_schema_view(const View& view,
                                                                                      UsdSchemaReadContext&);
};

/// The contact offset, read by name whatever API is applied; an authored rest offset is
/// recorded as unsupported under "LegacyPhysxColliderAttrs".
std::expected<std::optional<double>, MessageError> legacy_collider_attrs(const UsdStage& stage,
                                                                         std::string_view prim_path,
                                                                         UsdSchemaReadContext& context);

/// Present when PhysicsCollisionAPI or PhysicsMeshCollisionAPI is applied.
struct UsdPhysicsCollision {
  /// Absent without PhysicsCollisionAPI; true when applied without the flag authored.
  std::optional<bool> collision_enabled{};
  /// Absent without PhysicsMeshCollisionAPI.
  std::optional<MeshCollisionApproximation> approximation{};
  std::optional<double> contact_offset{};
  std::optional<UsdPhysicsMass> mass{};
  std::optional<UsdPhysicsFilteredPairs> filtered_pairs{};

  bool operator==(const UsdPhysicsCollision&) const = default;

  static SchemaRead<UsdPhysicsCollision> read(const UsdStage& stage, std::string_view prim_path,
                                              UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
