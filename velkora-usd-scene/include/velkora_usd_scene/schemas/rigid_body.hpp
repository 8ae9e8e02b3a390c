#pragma once

// A prim with PhysicsRigidBodyAPI: what the conversion keeps of it, every other authored
// rigid-body attribute (UsdPhysics and PhysX) recorded as unsupported.

#include <array>
#include <expected>
#include <optional>
#include <string_view>

#include "velkora_usd_scene/schema_reader.hpp"
#include "velkora_usd_scene/schemas/articulation.hpp"
#include "velkora_usd_scene/schemas/collision.hpp"
#include "velkora_usd_scene/schemas/mass.hpp"

namespace velkora_usd_scene {

/// A prim with PhysxRigidBodyAPI applied.
struct PhysxRigidBodyApiView : UsdSingleApplyApiView<"PhysxRigidBodyAPI"> {
  /// The authored attributes that are not converted, in the order they are checked (the
  /// order of the unsupported records).
  static constexpr std::array<std::string_view, 19> unsupported_attribute_names = {
      "physxRigidBody:linearDamping",
      "physxRigidBody:angularDamping",
      "physxRigidBody:maxLinearVelocity",
      "physxRigidBody:maxAngularVelocity",
      "physxRigidBody:sleepThreshold",
      "physxRigidBody:stabilizationThreshold",
      "physxRigidBody:maxDepenetrationVelocity",
      "physxRigidBody:maxContactImpulse",
      "physxRigidBody:solverPositionIterationCount",
      "physxRigidBody:solverVelocityIterationCount",
      "physxRigidBody:enableCCD",
      "physxRigidBody:enableSpeculativeCCD",
      "physxRigidBody:retainAccelerations",
      "physxRigidBody:enableGyroscopicForces",
      "physxRigidBody:solveContact",
      "physxRigidBody:lockedPosAxis",
      "physxRigidBody:lockedRotAxis",
      "physxRigidBody:contactSlopCoefficient",
      "physxRigidBody:cfmScale",
  };
  static constexpr std::string_view disable_gravity_name = "physxRigidBody:disableGravity";

  static std::expected<std::optional<PhysxRigidBodyApiView>, MessageError> get(const UsdStage& stage,
                                                                               std::string_view prim_path);
};

/// One rigid body; the caller pairs it with the prim path.
struct UsdPhysicsBody {
  std::optional<bool> kinematic_enabled{};
  std::optional<UsdPhysicsMass> mass{};
  /// Only read when PhysxRigidBodyAPI is applied.
  std::optional<bool> disable_gravity{};
  std::optional<UsdPhysicsCollision> collision{};
  std::optional<UsdPhysicsArticulation> articulation{};
  std::optional<UsdPhysicsFilteredPairs> filtered_pairs{};

  bool operator==(const UsdPhysicsBody&) const = default;

  /// None when the prim has no PhysicsRigidBodyAPI.
  static SchemaRead<UsdPhysicsBody> read(const UsdStage& stage, std::string_view path, UsdSchemaReadContext& context);
  /// Whether the prim has PhysicsRigidBodyAPI applied; reads no attribute.
  static std::expected<bool, MessageError> exists(const UsdStage& stage, std::string_view path);
};

}  // namespace velkora_usd_scene
