#include "velkora_usd_scene/schemas/collision.hpp"

#include <fmt/format.h>

#include <utility>

#include "tarven_utils/text.hpp"

namespace velkora_usd_scene {
namespace {

using Approximation = MeshCollisionApproximation;

constexpr std::pair<std::string_view, Approximation> kApproximationTokens[] = {
    {"none", Approximation::None},
    {"convexHull", Approximation::ConvexHull},
    {"convexDecomposition", Approximation::ConvexDecomposition},
    {"boundingSphere", Approximation::BoundingSphere},
    {"boundingCube", Approximation::BoundingCube},
    {"meshSimplification", Approximation::MeshSimplification},
    {"sdf", Approximation::Sdf},
};

}  // namespace

std::expected<UsdPhysicsMeshCollisionApi, MessageError> UsdPhysicsMeshCollisionApi::read_api_schema_view(
    const View& view, UsdSchemaReadContext&) {
  auto token = token_or_string_attribute(view.attribute("physics:approximation"));
  if (!token) return std::unexpected(token.error());
  if (!*token) return UsdPhysicsMeshCollisionApi{};
  for (const auto& [text, approximation] : kApproximationTokens) {
    if (**token == text) return UsdPhysicsMeshCollisionApi{approximation};
  }
  return std::unexpected(MessageError{fmt::format("invalid PhysicsMeshCollisionAPI physics:approximation token {} on {}",
                                                  tarven_utils::text::debug(**token), view.prim_path())});
}

std::expected<std::optional<double>, MessageError> legacy_collider_attrs(const UsdStage& stage,
                                                                         std::string_view prim_path,
                                                                         UsdSchemaReadContext& context) {
  auto view = schema_view_of(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  auto rest_offset = attribute_is_authored((*view)->attribute("physxCollider:restOffset"));
  if (!rest_offset) return std::unexpected(rest_offset.error());
  if (*rest_offset)
    context.record_unsupported_authored_attr((*view)->prim_path(), "LegacyPhysxColliderAttrs",
                                             "physxCollider:restOffset");
  // -inf, the schema's fallback, leaves the offset to the engine.
  return numeric_attribute((*view)->attribute("physxCollider:contactOffset"), Infinities::Kept);
}

SchemaRead<UsdPhysicsCollision> UsdPhysicsCollision::read(const UsdStage& stage, std::string_view prim_path,
                                                          UsdSchemaReadContext& context) {
  UsdPhysicsCollision collision;
  auto collision_api = UsdSingleApplyApiView<"PhysicsCollisionAPI">::get(stage, prim_path);
  if (!collision_api) return std::unexpected(collision_api.error());
  if (*collision_api) {
    auto enabled = bool_attribute((*collision_api)->attribute("physics:collisionEnabled"));
    if (!enabled) return std::unexpected(enabled.error());
    collision.collision_enabled = enabled->value_or(true);
  }
  auto mesh_api = UsdPhysicsMeshCollisionApi::View::get(stage, prim_path);
  if (!mesh_api) return std::unexpected(mesh_api.error());
  if (!*mesh_api && !*collision_api) return std::nullopt;
  if (*mesh_api) {
    auto mesh = UsdPhysicsMeshCollisionApi::read_api_schema_view(**mesh_api, context);
    if (!mesh) return std::unexpected(mesh.error());
    collision.approximation = mesh->approximation;
  }
  auto contact_offset = legacy_collider_attrs(stage, prim_path, context);
  if (!contact_offset) return std::unexpected(contact_offset.error());
  collision.contact_offset = *contact_offset;
  auto mass = read_api_schema<UsdPhysicsMass>(stage, prim_path, context);
  if (!mass) return std::unexpected(mass.error());
  collision.mass = std::move(*mass);
  auto pairs = read_api_schema<UsdPhysicsFilteredPairs>(stage, prim_path, context);
  if (!pairs) return std::unexpected(pairs.error());
  collision.filtered_pairs = std::move(*pairs);
  return collision;
}

}  // namespace velkora_usd_scene
