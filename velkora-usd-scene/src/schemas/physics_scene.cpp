/*
 * Reads a physics scene prim: its gravity direction and magnitude, and the step rate from the
 * PhysX scene schema when that is applied. The PhysX part runs first and records in the context
 * the authored attributes that are not kept. The first failing read ends the whole scene read.
 */
#include "velkora_usd_scene/schemas/physics_scene.hpp"

#include <string>

namespace velkora_usd_scene {

std::expected<std::optional<PhysxSceneApiView>, MessageError> PhysxSceneApiView::get(const UsdStage& stage,
                                                                                     std::string_view prim_path) {
  auto view = UsdSingleApplyApiView::get(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  // An empty optional means that the base lookup found no view, which callers treat as normal.
  if (!*view) return std::nullopt;
  return PhysxSceneApiView{std::move(**view)};
}

std::expected<std::optional<double>, MessageError> scene_api(const UsdStage& stage, std::string_view prim_path,
                                                             UsdSchemaReadContext& context) {
  auto view = PhysxSceneApiView::get(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  // Without the schema nothing is reported either, even if the prim carries attributes with those
  // names.
  if (!*view) return std::nullopt;
  for (std::string_view name : PhysxSceneApiView::unsupported_attribute_names) {
    auto authored = attribute_is_authored((*view)->attribute(std::string(name)));
    if (!authored) return std::unexpected(authored.error());
    // Reports are made as the loop goes, so those already recorded stay in the context if a later
    // attribute or the step rate fails.
    if (*authored) context.record_unsupported_authored_attr((*view)->prim_path(), PhysxSceneApiView::schema_name,
                                                            std::string(name));
  }
  return numeric_attribute((*view)->attribute(std::string(PhysxSceneApiView::time_steps_per_second_name)));
}

std::expected<UsdPhysicsScene, MessageError> UsdPhysicsScene::read_typed_schema_view(const UsdStage& stage,
                                                                                     const View& view,
                                                                                     UsdSchemaReadContext& context) {
  UsdPhysicsScene scene;
  auto steps = scene_api(stage, view.prim_path(), context);
  if (!steps) return std::unexpected(steps.error());
  // Absent both when the schema is not applied and when the rate has no value; the record does not
  // tell the two apart.
  scene.time_steps_per_second = *steps;
  auto direction = vec3_attribute(view.attribute("physics:gravityDirection"));
  if (!direction) return std::unexpected(direction.error());
  scene.gravity_direction = *direction;
  // -inf, the schema's fallback, asks for standard gravity.
  auto magnitude = numeric_attribute(view.attribute("physics:gravityMagnitude"), Infinities::Kept);
  if (!magnitude) return std::unexpected(magnitude.error());
  scene.gravity_magnitude = *magnitude;
  return scene;
}

}  // namespace velkora_usd_scene
