#pragma once

// The simulation settings of a PhysicsScene prim: gravity from UsdPhysics, the time step
// from the PhysX scene extension. Every other authored PhysX scene attribute is recorded
// as unsupported.

#include <array>
#include <expected>
#include <optional>
#include <string_view>

#include "velkora_usd_scene/schema_reader.hpp"

namespace velkora_usd_scene {

/// A prim with PhysxSceneAPI applied.
struct PhysxSceneApiView : UsdSingleApplyApiView<"PhysxSceneAPI"> {
  /// The authored attributes that are not converted, in the order they are checked (the
  /// order of the unsupported records).
  static constexpr std::array<std::string_view, 34> unsupported_attribute_names = {
      "physxScene:bounceThreshold",
      "physxScene:frictionOffsetThreshold",
      "physxScene:frictionCorrelationDistance",
      "physxScene:maxBiasCoefficient",
      "physxScene:collisionSystem",
      "physxScene:solverType",
      "physxScene:broadphaseType",
      "physxScene:frictionType",
      "physxScene:enableCCD",
      "physxScene:enableStabilization",
      "physxScene:updateType",
      "physxScene:enableGPUDynamics",
      "physxScene:enableEnhancedDeterminism",
      "physxScene:enableResidualReporting",
      "physxScene:enableExternalForcesEveryIteration",
      "physxScene:enableSceneQuerySupport",
      "physxScene:gpuMaxRigidContactCount",
      "physxScene:gpuMaxRigidPatchCount",
      "physxScene:gpuHeapCapacity",
      "physxScene:gpuFoundLostPairsCapacity",
      "physxScene:gpuFoundLostAggregatePairsCapacity",
      "physxScene:gpuTotalAggregatePairsCapacity",
      "physxScene:gpuMaxSoftBodyContacts",
      "physxScene:gpuMaxDeformableSurfaceContacts",
      "physxScene:gpuMaxParticleContacts",
      "physxScene:gpuMaxNumPartitions",
      "physxScene:gpuCollisionStackSize",
      "physxScene:invertCollisionGroupFilter",
      "physxScene:reportKinematicKinematicPairs",
      "physxScene:reportKinematicStaticPairs",
      "physxScene:minPositionIterationCount",
      "physxScene:maxPositionIterationCount",
      "physxScene:minVelocityIterationCount",
      "physxScene:maxVelocityIterationCount",
  };
  static constexpr std::string_view time_steps_per_second_name = "physxScene:timeStepsPerSecond";

  static std::expected<std::optional<PhysxSceneApiView>, MessageError> get(const UsdStage& stage,
                                                                           std::string_view prim_path);
};

/// None when the prim has no PhysxSceneAPI (nothing is read then); otherwise the
/// authored time steps per second, after recording each authored unsupported attribute.
std::expected<std::optional<double>, MessageError> scene_api(const UsdStage& stage, std::string_view prim_path,
                                                             UsdSchemaReadContext& context);

struct UsdPhysicsScene {
  using View = UsdTypedSchemaView<"PhysicsScene">;

  std::optional<std::array<double, 3>> gravity_direction{};
  std::optional<double> gravity_magnitude{};
  /// Only read when the same prim has PhysxSceneAPI applied.
  std::optional<double> time_steps_per_second{};

  bool operator==(const UsdPhysicsScene&) const = default;

  static SchemaRead<UsdPhysicsScene> read(const UsdStage& stage, std::string_view prim_path,
                                          UsdSchemaReadContext& context) {
    return read_typed_schema<UsdPhysicsScene>(stage, prim_path, context);
  }

  static std::expected<UsdPhysicsScene, MessageError> read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                             UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
