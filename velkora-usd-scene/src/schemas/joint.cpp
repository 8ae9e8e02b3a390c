#include "velkora_usd_scene/schemas/joint.hpp"

#include <cmath>
#include <utility>

namespace velkora_usd_scene {
namespace {

using Published = UsdPhysicsJointKind::Published;

constexpr std::pair<std::string_view, Published> kPublishedKinds[] = {
    {"PhysicsJoint", Published::Free},           {"PhysicsFixedJoint", Published::Fixed},
    {"PhysicsRevoluteJoint", Published::Revolute}, {"PhysicsPrismaticJoint", Published::Prismatic},
    {"PhysicsSphericalJoint", Published::Spherical}, {"PhysicsDistanceJoint", Published::Distance},
};

/// Where the drive and limit instances come in the read: the typed readers read them
/// right after break force and torque, the unknown-type reader last. It decides which
/// error of a prim with several faults is reported.
enum class InstancesRead { First, Last };

/// Assigns a read's value to `field`, or returns the read's error.
#define TRY_READ(field, read)                                \
  do {                                                       \
    auto value_ = (read);                                    \
    if (!value_) return std::unexpected(value_.error());     \
    field = std::move(*value_);                              \
  } while (false)

std::expected<void, MessageError> record_finite_break(const UsdSchemaView& view, const char* name,
                                                      UsdSchemaReadContext& context) {
  // An infinite break force or torque is the schema's "never breaks".
  auto value = numeric_attribute(view.attribute(name), Infinities::Kept);
  if (!value) return std::unexpected(value.error());
  if (*value && std::isfinite(**value)) context.record_unsupported_authored_attr(view.prim_path(), "PhysicsJoint", name);
  return {};
}

std::expected<void, MessageError> read_instances(const UsdStage& stage, const UsdSchemaView& view,
                                                 UsdPhysicsJoint& joint) {
  TRY_READ(joint.drives, read_drive_apis(stage, view.prim_path()));
  TRY_READ(joint.limits, read_limit_apis(stage, view.prim_path()));
  return {};
}

template <class T>
void set_if(T& field, const std::optional<T>& value) {
  if (value) field = *value;
}

std::expected<UsdPhysicsJoint, MessageError> read_joint(const UsdStage& stage, const UsdSchemaView& view,
                                                        UsdSchemaReadContext& context, UsdPhysicsJointKind kind,
                                                        InstancesRead instances) {
  UsdPhysicsJoint joint{.path = std::string(view.prim_path()), .kind = std::move(kind)};
  for (const char* name : {"physics:breakForce", "physics:breakTorque"}) {
    auto recorded = record_finite_break(view, name, context);
    if (!recorded) return std::unexpected(recorded.error());
  }
  if (instances == InstancesRead::First) {
    auto read = read_instances(stage, view, joint);
    if (!read) return std::unexpected(read.error());
  }
  TRY_READ(joint.body0, optional_relationship_target(view, "physics:body0"));
  TRY_READ(joint.body1, optional_relationship_target(view, "physics:body1"));

  std::optional<bool> flag;
  TRY_READ(flag, bool_attribute(view.attribute("physics:jointEnabled")));
  set_if(joint.joint_enabled, flag);
  TRY_READ(flag, bool_attribute(view.attribute("physics:excludeFromArticulation")));
  set_if(joint.exclude_from_articulation, flag);
  TRY_READ(joint.collision_enabled, bool_attribute(view.attribute("physics:collisionEnabled")));

  std::optional<std::array<double, 3>> position;
  std::optional<std::array<double, 4>> rotation;
  TRY_READ(position, vec3_attribute(view.attribute("physics:localPos0")));
  set_if(joint.local_pos0, position);
  TRY_READ(rotation, quat_attribute(view.attribute("physics:localRot0")));
  set_if(joint.local_rot0, rotation);
  TRY_READ(position, vec3_attribute(view.attribute("physics:localPos1")));
  set_if(joint.local_pos1, position);
  TRY_READ(rotation, quat_attribute(view.attribute("physics:localRot1")));
  set_if(joint.local_rot1, rotation);

  TRY_READ(joint.axis, axis_attribute(view.attribute("physics:axis")));
  TRY_READ(joint.lower_limit, numeric_attribute(view.attribute("physics:lowerLimit"), Infinities::Kept));
  TRY_READ(joint.upper_limit, numeric_attribute(view.attribute("physics:upperLimit"), Infinities::Kept));
  TRY_READ(joint.cone_angle0_limit, numeric_attribute(view.attribute("physics:coneAngle0Limit"), Infinities::Kept));
  TRY_READ(joint.cone_angle1_limit, numeric_attribute(view.attribute("physics:coneAngle1Limit"), Infinities::Kept));
  TRY_READ(joint.articulation, UsdPhysicsArticulation::read(stage, view.prim_path(), context));

  if (instances == InstancesRead::Last) {
    auto read = read_instances(stage, view, joint);
    if (!read) return std::unexpected(read.error());
  }
  return joint;
}

#undef TRY_READ

template <class Reader>
SchemaRead<UsdPhysicsJoint> read_typed_joint(const UsdStage& stage, std::string_view path,
                                             UsdSchemaReadContext& context) {
  auto view = Reader::View::get(stage, path);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::nullopt;
  auto joint = Reader::read_typed_schema_view(stage, **view, context);
  if (!joint) return std::unexpected(joint.error());
  return std::move(*joint);
}

}  // namespace

std::optional<UsdPhysicsJointKind> joint_kind_from_type_name(std::string_view type_name) {
  for (const auto& [name, kind] : kPublishedKinds) {
    if (type_name == name) return UsdPhysicsJointKind{kind};
  }
  if (type_name.starts_with("Physics") && type_name.ends_with("Joint"))
    return UsdPhysicsJointKind{UsdPhysicsJointKind::Unknown{std::string(type_name)}};
  return std::nullopt;
}

std::string joint_type_name(const UsdPhysicsJointKind& kind) {
  if (const auto* unknown = std::get_if<UsdPhysicsJointKind::Unknown>(&kind.value)) return unknown->type_name;
  for (const auto& [name, published] : kPublishedKinds) {
    if (std::get<Published>(kind.value) == published) return std::string(name);
  }
  return {};
}

template <SchemaName TypeName, Published Kind>
std::expected<UsdPhysicsJoint, MessageError> UsdPhysicsJointReader<TypeName, Kind>::read_typed_schema_view(
    const UsdStage& stage, const View& view, UsdSchemaReadContext& context) {
  return read_joint(stage, view, context, UsdPhysicsJointKind{Kind}, InstancesRead::First);
}

template struct UsdPhysicsJointReader<"PhysicsJoint", Published::Free>;
template struct UsdPhysicsJointReader<"PhysicsFixedJoint", Published::Fixed>;
template struct UsdPhysicsJointReader<"PhysicsRevoluteJoint", Published::Revolute>;
template struct UsdPhysicsJointReader<"PhysicsPrismaticJoint", Published::Prismatic>;
template struct UsdPhysicsJointReader<"PhysicsSphericalJoint", Published::Spherical>;
template struct UsdPhysicsJointReader<"PhysicsDistanceJoint", Published::Distance>;

std::expected<UsdPhysicsJoint, MessageError> read_unknown_joint_schema(const UsdStage& stage,
                                                                       const UsdSchemaView& view,
                                                                       UsdSchemaReadContext& context,
                                                                       UsdPhysicsJointKind kind) {
  return read_joint(stage, view, context, std::move(kind), InstancesRead::Last);
}

SchemaRead<UsdPhysicsJoint> UsdPhysicsJoint::read(const UsdStage& stage, std::string_view path,
                                                  UsdSchemaReadContext& context) {
  auto type_name = stage.type_name(path);
  if (!type_name) return std::unexpected(type_name.error());
  if (!*type_name) return std::nullopt;
  auto kind = joint_kind_from_type_name(**type_name);
  if (!kind) return std::nullopt;
  if (const auto* unknown = std::get_if<UsdPhysicsJointKind::Unknown>(&kind->value)) {
    auto view = schema_view_of(stage, path);
    if (!view) return std::unexpected(view.error());
    if (!*view) return std::nullopt;
    auto joint = read_unknown_joint_schema(stage, **view, context, UsdPhysicsJointKind{*unknown});
    if (!joint) return std::unexpected(joint.error());
    return std::move(*joint);
  }
  switch (std::get<Published>(kind->value)) {
    case Published::Free: return read_typed_joint<UsdPhysicsFreeJointReader>(stage, path, context);
    case Published::Fixed: return read_typed_joint<UsdPhysicsFixedJointReader>(stage, path, context);
    case Published::Revolute: return read_typed_joint<UsdPhysicsRevoluteJointReader>(stage, path, context);
    case Published::Prismatic: return read_typed_joint<UsdPhysicsPrismaticJointReader>(stage, path, context);
    case Published::Spherical: return read_typed_joint<UsdPhysicsSphericalJointReader>(stage, path, context);
    case Published::Distance: return read_typed_joint<UsdPhysicsDistanceJointReader>(stage, path, context);
  }
  return std::nullopt;
}

std::expected<bool, MessageError> UsdPhysicsJoint::exists(const UsdStage& stage, std::string_view path) {
  auto type_name = stage.type_name(path);
  if (!type_name) return std::unexpected(type_name.error());
  return *type_name && joint_kind_from_type_name(**type_name).has_value();
}

}  // namespace velkora_usd_scene
