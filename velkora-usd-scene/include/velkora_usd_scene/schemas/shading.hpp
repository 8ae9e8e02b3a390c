#pragma once

// Shader and Material prims: the shader inputs the material conversion uses, a
// material's surface shader and its physics material.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "velkora_usd_scene/schema_reader.hpp"
#include "velkora_usd_scene/schemas/physics_material.hpp"
#include "velkora_usd_scene/usd_asset_path.hpp"

namespace velkora_usd_scene {

/// A prim of type "Shader"; each field absent when not authored.
struct UsdShader {
  using View = UsdTypedSchemaView<"Shader">;

  std::string path{};
  /// "inputs:diffuse_color_constant", or else "inputs:diffuseColor".
  std::optional<std::array<double, 3>> diffuse_color{};
  /// "info:id".
  std::optional<std::string> id{};
  /// "inputs:diffuse_texture".
  std::optional<UsdAssetPath> diffuse_texture{};
  /// "info:mdl:sourceAsset".
  std::optional<UsdAssetPath> mdl_source_asset{};
  /// "info:mdl:sourceAsset:subIdentifier".
  std::optional<std::string> mdl_sub_identifier{};

  bool operator==(const UsdShader&) const = default;

  /// None when the prim is not a Shader.
  static SchemaRead<UsdShader> read(const UsdStage& stage, std::string_view path, UsdSchemaReadContext& context) {
    return read_typed_schema<UsdShader>(stage, path, context);
  }

  static std::expected<UsdShader, MessageError> read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                       UsdSchemaReadContext& context);
};

/// A prim of type "Material".
struct UsdMaterial {
  using View = UsdTypedSchemaView<"Material">;

  std::string path{};
  /// The first Shader connected to "outputs:surface", then "outputs:mdl:surface"; without
  /// one, the first Shader child.
  std::optional<UsdShader> surface_shader{};
  /// Absent when neither physics material API is applied.
  std::optional<UsdPhysicsMaterial> physics{};

  bool operator==(const UsdMaterial&) const = default;

  /// None when the prim is not a Material.
  static SchemaRead<UsdMaterial> read(const UsdStage& stage, std::string_view path, UsdSchemaReadContext& context) {
    return read_typed_schema<UsdMaterial>(stage, path, context);
  }

  static std::expected<UsdMaterial, MessageError> read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                         UsdSchemaReadContext& context);
};

}  // namespace velkora_usd_scene
