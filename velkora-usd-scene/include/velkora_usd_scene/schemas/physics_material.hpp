#pragma once

// The physics material of a Material prim: PhysicsMaterialAPI and PhysxMaterialAPI joined
// in one record; the PhysX combine modes are recorded as unsupported when authored.

#include <array>
#include <expected>
#include <optional>
#include <string_view>

#include "velkora_usd_scene/schema_reader.hpp"

namespace velkora_usd_scene {

/// Each value absent when not authored.
struct UsdPhysicsMaterialApi {
  using View = UsdSingleApplyApiView<"PhysicsMaterialAPI">;

  std::optional<double> dynamic_friction{};
  std::optional<double> static_friction{};
  std::optional<double> restitution{};
  std::optional<double> density{};

  bool operator==(const UsdPhysicsMaterialApi&) const = default;

  static std::expected<UsdPhysicsMaterialApi, MessageError> read_api_schema_view(const View& view,
                                                                                 UsdSchemaReadContext& context);
};

/// A prim with PhysxMaterialAPI applied.
struct PhysxMaterialApiView : UsdSingleApplyApiView<"PhysxMaterialAPI"> {
  /// Recognised but not converted, checked (and recorded) in this order.
  static constexpr std::array<std::string_view, 3> unsupported_attribute_names = {
      "physxMaterial:frictionCombineMode",
      "physxMaterial:restitutionCombineMode",
      "physxMaterial:dampingCombineMode",
  };

  static std::expected<std::optional<PhysxMaterialApiView>, MessageError> get(const UsdStage& stage,
                                                                              std::string_view prim_path);
};

/// Each value absent when not authored.
struct PhysxMaterialApi {
  using View = PhysxMaterialApiView;

  std::optional<double> compliant_contact_stiffness{};
  std::optional<double> compliant_contact_damping{};
  std::optional<bool> compliant_contact_acceleration_spring{};

  bool operator==(const PhysxMaterialApi&) const = default;

  static std::expected<PhysxMaterialApi, MessageError> read_api_schema_view(const View& view,
                                                                            UsdSchemaReadContext& context);
  /// Records the authored combine modes, then reads the values; none without the schema.
  static SchemaRead<PhysxMaterialApi> read_api_schema(const UsdStage& stage, std::string_view prim_path,
                                                      UsdSchemaReadContext& context);
};

/// Present when either API is applied; the values of a missing API are all absent.
struct UsdPhysicsMaterial {
  UsdPhysicsMaterialApi material_api{};
  PhysxMaterialApi physx_material_api{};

  bool operator==(const UsdPhysicsMaterial&) const = default;

  static SchemaRead<UsdPhysicsMaterial> read(const UsdStage& stage, std::string_view prim_path,
                                             UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
