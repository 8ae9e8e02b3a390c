#pragma once

// Physics joints of every published kind, read with one common set of attributes, with
// their multiple-apply drives and limits.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velkora_usd_scene/schema_reader.hpp"
#include "velkora_usd_scene/schemas/articulation.hpp"

namespace velkora_usd_scene {

struct UsdPhysicsJointKind {
  enum class Published { Free, Fixed, Revolute, Prismatic, Spherical, Distance };
  /// Any other type name that begins with "Physics" and ends with "Joint".
  struct Unknown {
    std::string type_name;
    bool operator==(const Unknown&) const = default;
  };

  std::variant<Published, Unknown> value;

  bool operator==(const UsdPhysicsJointKind&) const = default;
};

/// None when the type name names no joint (exact, case-sensitive).
std::optional<UsdPhysicsJointKind> joint_kind_from_type_name(std::string_view type_name);
/// The prim type name of a kind: "PhysicsJoint" for a free joint, the read type name of an
/// unknown one.
std::string joint_type_name(const UsdPhysicsJointKind& kind);

enum class UsdPhysicsAxis { X, Y, Z };

/// None when not authored; any text but "X", "Y" or "Z" is an error.
std::expected<std::optional<UsdPhysicsAxis>, MessageError> axis_attribute(const UsdAttribute& attribute);

/// None without targets; the one target; an error for two or more.
std::expected<std::optional<std::string>, MessageError> optional_relationship_target(const UsdSchemaView& view,
                                                                                     const std::string& name);

/// One applied "PhysicsDriveAPI:<instance>"; attributes "drive:<instance>:physics:<suffix>".
struct UsdPhysicsDriveApi {
  using View = UsdMultipleApplyApiView<"PhysicsDriveAPI">;

  std::string instance{};
  std::optional<std::string> drive_type{};
  std::optional<double> max_force{};
  std::optional<double> target_position{};
  std::optional<double> target_velocity{};
  std::optional<double> damping{};
  std::optional<double> stiffness{};

  bool operator==(const UsdPhysicsDriveApi&) const = default;

  static std::expected<UsdPhysicsDriveApi, MessageError> read_api_schema_instance_view(const View& view);
};

/// One applied "PhysicsLimitAPI:<instance>"; attributes "limit:<instance>:physics:low|high".
struct UsdPhysicsLimitApi {
  using View = UsdMultipleApplyApiView<"PhysicsLimitAPI">;

  std::string instance{};
  std::optional<double> low{};
  std::optional<double> high{};

  bool operator==(const UsdPhysicsLimitApi&) const = default;

  static std::expected<UsdPhysicsLimitApi, MessageError> read_api_schema_instance_view(const View& view);
};

/// The instances in applied order; an empty instance name is an error.
std::expected<std::vector<UsdPhysicsDriveApi>, MessageError> read_drive_apis(const UsdStage& stage,
                                                                             std::string_view prim_path);
std::expected<std::vector<UsdPhysicsLimitApi>, MessageError> read_limit_apis(const UsdStage& stage,
                                                                             std::string_view prim_path);

struct UsdPhysicsJoint {
  std::string path{};
  UsdPhysicsJointKind kind{};
  std::optional<std::string> body0{};
  std::optional<std::string> body1{};
  std::array<double, 3> local_pos0{0, 0, 0};
  /// Real part first (w, x, y, z), as authored.
  std::array<double, 4> local_rot0{1, 0, 0, 0};
  std::array<double, 3> local_pos1{0, 0, 0};
  std::array<double, 4> local_rot1{1, 0, 0, 0};
  bool joint_enabled = true;
  std::optional<bool> collision_enabled{};
  bool exclude_from_articulation = false;
  std::optional<UsdPhysicsAxis> axis{};
  std::optional<double> lower_limit{};
  std::optional<double> upper_limit{};
  std::optional<double> cone_angle0_limit{};
  std::optional<double> cone_angle1_limit{};
  std::vector<UsdPhysicsDriveApi> drives{};
  std::vector<UsdPhysicsLimitApi> limits{};
  std::optional<UsdPhysicsArticulation> articulation{};

  bool operator==(const UsdPhysicsJoint&) const = default;

  /// None when the prim's type name is no joint.
  static SchemaRead<UsdPhysicsJoint> read(const UsdStage& stage, std::string_view path,
                                          UsdSchemaReadContext& context);
  /// Whether the prim's type name gives a joint kind; reads no attribute.
  static std::expected<bool, MessageError> exists(const UsdStage& stage, std::string_view path);
};

/// The typed reader of one published joint type, storing its kind.
template <SchemaName TypeName, UsdPhysicsJointKind::Published Kind>
struct UsdPhysicsJointReader {
  using View = UsdTypedSchemaView<TypeName>;
  static std::expected<UsdPhysicsJoint, MessageError> read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                             UsdSchemaReadContext& context);
};

using UsdPhysicsFreeJointReader = UsdPhysicsJointReader<"PhysicsJoint", UsdPhysicsJointKind::Published::Free>;
using UsdPhysicsFixedJointReader = UsdPhysicsJointReader<"PhysicsFixedJoint", UsdPhysicsJointKind::Published::Fixed>;
using UsdPhysicsRevoluteJointReader =
    UsdPhysicsJointReader<"PhysicsRevoluteJoint", UsdPhysicsJointKind::Published::Revolute>;
using UsdPhysicsPrismaticJointReader =
    UsdPhysicsJointReader<"PhysicsPrismaticJoint", UsdPhysicsJointKind::Published::Prismatic>;
using UsdPhysicsSphericalJointReader =
    UsdPhysicsJointReader<"PhysicsSphericalJoint", UsdPhysicsJointKind::Published::Spherical>;
using UsdPhysicsDistanceJointReader =
    UsdPhysicsJointReader<"PhysicsDistanceJoint", UsdPhysicsJointKind::Published::Distance>;

/// Reads a prim of an unknown joint type with the common attributes, without a type
/// check; drives and limits are read last.
std::expected<UsdPhysicsJoint, MessageError> read_unknown_joint_schema(const UsdStage& stage,
                                                                       const UsdSchemaView& view,
                                                                       UsdSchemaReadContext& context,
                                                                       UsdPhysicsJointKind kind);

}  // namespace velkora_usd_scene
