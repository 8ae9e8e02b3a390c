#pragma once

// What belongs to a stage as a whole: its physics scene, the articulation roots that sit on
// prims which are neither rigid bodies nor joints, its root prims and its metadata.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schema_read_context.hpp"
#include "velkora_usd_scene/schemas/articulation.hpp"
#include "velkora_usd_scene/schemas/physics_scene.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {

struct UsdSceneData {
  std::optional<double> meters_per_unit{};
  /// The first PhysicsScene prim in traversal order; later ones are not read.
  std::optional<UsdPhysicsScene> physics_scene{};
  std::optional<std::string> physics_scene_path{};
  /// In traversal order. A body's or a joint's own articulation is read with that prim.
  std::vector<UsdPhysicsArticulation> articulations{};
  std::vector<std::string> root_prim_paths{};
  std::optional<std::string> default_prim_path{};
  std::string up_axis{"Y"};

  bool operator==(const UsdSceneData&) const = default;

  /// One walk over the stage's prims; the first error of a reader or of the metadata ends it.
  static std::expected<UsdSceneData, MessageError> read(const UsdStage& stage, UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
