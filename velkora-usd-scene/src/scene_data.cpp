#include "velkora_usd_scene/scene_data.hpp"

#include "usd/stage.hpp"
#include "velkora_usd_scene/schemas/joint.hpp"
#include "velkora_usd_scene/schemas/rigid_body.hpp"

namespace velkora_usd_scene {
namespace {

/// Whether the prim is a rigid body or a joint, whose articulation roots their own readers
/// take.
std::expected<bool, MessageError> is_body_or_joint(const UsdStage& stage, std::string_view path) {
  auto body = UsdPhysicsBody::exists(stage, path);
  if (!body || *body) return body;
  return UsdPhysicsJoint::exists(stage, path);
}

}  // namespace

std::expected<UsdSceneData, MessageError> UsdSceneData::read(const UsdStage& stage, UsdSchemaReadContext& context) {
  UsdSceneData data;
  for (const usd::Prim* prim : stage.prims()) {
    if (!data.physics_scene) {
      auto scene = UsdPhysicsScene::read(stage, prim->path, context);
      if (!scene) return std::unexpected(scene.error());
      if (*scene) {
        data.physics_scene = std::move(**scene);
        data.physics_scene_path = prim->path;
      }
    }
    auto skipped = is_body_or_joint(stage, prim->path);
    if (!skipped) return std::unexpected(skipped.error());
    if (*skipped) continue;
    auto articulation = UsdPhysicsArticulation::read(stage, prim->path, context);
    if (!articulation) return std::unexpected(articulation.error());
    if (*articulation) data.articulations.push_back(std::move(**articulation));
  }

  data.root_prim_paths = stage.root_prim_paths();
  data.default_prim_path = stage.default_prim_path();
  data.up_axis = stage.up_axis();
  auto meters_per_unit = stage.meters_per_unit();
  if (!meters_per_unit) return std::unexpected(meters_per_unit.error());
  data.meters_per_unit = *meters_per_unit;
  return data;
}

}  // namespace velkora_usd_scene
