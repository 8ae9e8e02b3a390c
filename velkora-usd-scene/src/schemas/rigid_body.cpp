/*
 * Gathers what a rigid body prim says about itself into one record. The rigid-body schema is the
 * gate: without it the read is absent and the other schemas are not looked at. With it, authored
 * attributes that are not kept are reported to the context, and then the kinematic switch, mass,
 * PhysX gravity switch, collision, articulation and filtered pairs are read from the same prim.
 * The first error ends the read and drops what was gathered.
 */
#include "velkora_usd_scene/schemas/rigid_body.hpp"

#include <span>
#include <string>
#include <vector>

namespace velkora_usd_scene {
namespace {

using RigidBodyApiView = UsdSingleApplyApiView<"PhysicsRigidBodyAPI">;

/// The published rigid-body attributes that are reported when authored, in order.
constexpr std::string_view kUnsupportedRigidBodyAttributes[] = {
    "physics:startsAsleep",
    "physics:velocity",
    "physics:angularVelocity",
};

// Turns a list of names into attributes of the view and hands them on in the same order. Both the
// standard and the PhysX lists pass through here, each with its own schema name for the report.
std::expected<void, MessageError> record_authored(const UsdSchemaView& view, std::string_view schema,
                                                  std::span<const std::string_view> names,
                                                  UsdSchemaReadContext& context) {
  std::vector<UsdAttribute> attributes;
  for (std::string_view name : names) attributes.push_back(view.attribute(std::string(name)));
  return record_unsupported_authored_attrs(view, schema, attributes, context);
}

/// The PhysX rigid-body settings: reports every authored attribute that is not kept, and
/// answers the gravity switch; absent without the schema.
std::expected<std::optional<bool>, MessageError> physx_disable_gravity(const UsdStage& stage, std::string_view path,
                                                                       UsdSchemaReadContext& context) {
  auto view = PhysxRigidBodyApiView::get(stage, path);
  if (!view) return std::unexpected(view.error());
  // Stops before the reporting as well, so PhysX attributes on a prim without the schema go
  // unmentioned.
  if (!*view) return std::nullopt;
  auto recorded = record_authored(**view, PhysxRigidBodyApiView::schema_name,
                                  PhysxRigidBodyApiView::unsupported_attribute_names, context);
  if (!recorded) return std::unexpected(recorded.error());
  // Absent if the switch has no value, which keeps "not said" apart from an explicit false.
  return bool_attribute((*view)->attribute(std::string(PhysxRigidBodyApiView::disable_gravity_name)));
}

}  // namespace

std::expected<std::optional<PhysxRigidBodyApiView>, MessageError> PhysxRigidBodyApiView::get(
    const UsdStage& stage, std::string_view prim_path) {
  auto view = UsdSingleApplyApiView::get(stage, prim_path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  return PhysxRigidBodyApiView{std::move(**view)};
}

SchemaRead<UsdPhysicsBody> UsdPhysicsBody::read(const UsdStage& stage, std::string_view path,
                                                UsdSchemaReadContext& context) {
  auto view = RigidBodyApiView::get(stage, path);
  if (!view) return std::unexpected(view.error());
  // Absent rather than an error, so callers can try any prim and learn that it is not a rigid
  // body.
  if (!*view) return std::nullopt;
  std::string_view prim_path = (*view)->prim_path();

  // Done before any value is read, so the reports do not depend on whether the reads below
  // succeed.
  auto recorded = record_authored(**view, RigidBodyApiView::schema_name, kUnsupportedRigidBodyAttributes, context);
  if (!recorded) return std::unexpected(recorded.error());

  UsdPhysicsBody body;
  auto kinematic = bool_attribute((*view)->attribute("physics:kinematicEnabled"));
  if (!kinematic) return std::unexpected(kinematic.error());
  body.kinematic_enabled = *kinematic;
  auto mass = read_api_schema<UsdPhysicsMass>(stage, prim_path, context);
  if (!mass) return std::unexpected(mass.error());
  // The part stays optional in the body: a prim without the mass schema is still a valid body,
  // with its mass absent.
  body.mass = std::move(*mass);
  auto disable_gravity = physx_disable_gravity(stage, prim_path, context);
  if (!disable_gravity) return std::unexpected(disable_gravity.error());
  // One level is unwrapped, leaving an optional bool that is empty when the PhysX schema is
  // missing or its switch is unauthored.
  body.disable_gravity = *disable_gravity;
  auto collision = UsdPhysicsCollision::read(stage, prim_path, context);
  if (!collision) return std::unexpected(collision.error());
  body.collision = std::move(*collision);
  auto articulation = UsdPhysicsArticulation::read(stage, prim_path, context);
  if (!articulation) return std::unexpected(articulation.error());
  body.articulation = std::move(*articulation);
  auto pairs = read_api_schema<UsdPhysicsFilteredPairs>(stage, prim_path, context);
  if (!pairs) return std::unexpected(pairs.error());
  body.filtered_pairs = std::move(*pairs);
  return body;
}

// Tests the same schema as the read but looks at no attributes, so it records nothing in the
// context. It can answer true for a body whose full read then fails on a bad value.
std::expected<bool, MessageError> UsdPhysicsBody::exists(const UsdStage& stage, std::string_view path) {
  auto view = RigidBodyApiView::get(stage, path);
  if (!view) return std::unexpected(view.error());
  return view->has_value();
}

}  // namespace velkora_usd_scene
