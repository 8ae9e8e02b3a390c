/*
 * Reads a material prim together with its surface shader and its physics settings. The shader is
 * looked for first through the connections of the surface outputs and then among the material's
 * children. Shader inputs and MDL source fields are read into a flat record, with unauthored ones
 * left absent.
 */
#include "velkora_usd_scene/schemas/shading.hpp"

#include "usd/path.hpp"

namespace velkora_usd_scene {
namespace {

// Order is preference: a shader connected to the plain surface output is taken before one on the
// MDL output.
constexpr std::string_view kSurfaceOutputs[] = {"outputs:surface", "outputs:mdl:surface"};

/// The first source of the surface outputs that is a Shader.
SchemaRead<UsdShader> connected_shader(const UsdStage& stage, const UsdMaterial::View& view,
                                       UsdSchemaReadContext& context) {
  for (std::string_view output : kSurfaceOutputs) {
    for (const std::string& source : view.attribute(std::string(output)).connections()) {
      // A connection names a property, such as "/Mat/Tex.outputs:out", so it is cut back to the
      // prim path "/Mat/Tex" before the read.
      auto shader = UsdShader::read(stage, usd::prim_path_of(source), context);
      // Returns on an error as well as on a find; just a source that is not a Shader lets the
      // search go on.
      if (!shader || *shader) return shader;
    }
  }
  return std::nullopt;
}

/// The first child of the material that is a Shader.
SchemaRead<UsdShader> child_shader(const UsdStage& stage, const UsdMaterial::View& view,
                                   UsdSchemaReadContext& context) {
  // Looks at direct children only, in their listed order; a shader nested deeper is not found.
  for (const std::string& child : view.prim().children) {
    auto shader = UsdShader::read(stage, usd::child_path(view.prim_path(), child), context);
    if (!shader || *shader) return shader;
  }
  return std::nullopt;
}

}  // namespace

std::expected<UsdShader, MessageError> UsdShader::read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                         UsdSchemaReadContext&) {
  UsdShader shader;
  auto color = vec3_attribute(view.attribute("inputs:diffuse_color_constant"));
  // The second name is tried only when the first read succeeded without a value. A malformed first
  // colour stays an error instead of being hidden by the second.
  if (color && !*color) color = vec3_attribute(view.attribute("inputs:diffuseColor"));
  if (!color) return std::unexpected(color.error());
  shader.diffuse_color = *color;
  shader.path = view.prim_path();
  auto id = token_or_string_attribute(view.attribute("info:id"));
  if (!id) return std::unexpected(id.error());
  shader.id = std::move(*id);
  // Asset paths are read through the stage rather than by a plain attribute reader, as the MDL
  // source below is too.
  auto texture = stage.asset_path_attribute(view.attribute("inputs:diffuse_texture"));
  if (!texture) return std::unexpected(texture.error());
  shader.diffuse_texture = std::move(*texture);
  auto mdl = stage.asset_path_attribute(view.attribute("info:mdl:sourceAsset"));
  if (!mdl) return std::unexpected(mdl.error());
  shader.mdl_source_asset = std::move(*mdl);
  auto sub_identifier = token_or_string_attribute(view.attribute("info:mdl:sourceAsset:subIdentifier"));
  if (!sub_identifier) return std::unexpected(sub_identifier.error());
  shader.mdl_sub_identifier = std::move(*sub_identifier);
  return shader;
}

std::expected<UsdMaterial, MessageError> UsdMaterial::read_typed_schema_view(const UsdStage& stage, const View& view,
                                                                             UsdSchemaReadContext& context) {
  UsdMaterial material;
  material.path = usd::prim_path_of(view.prim_path());
  auto shader = connected_shader(stage, view, context);
  // An error from the connected search skips this fallback and is returned below. With no shader
  // in either place the material is still read, and its surface shader is absent.
  if (shader && !*shader) shader = child_shader(stage, view, context);
  if (!shader) return std::unexpected(shader.error());
  material.surface_shader = std::move(*shader);
  // The physics schemas are read from the material prim itself, not from its shader, and may be
  // absent without failing the material.
  auto physics = UsdPhysicsMaterial::read(stage, material.path, context);
  if (!physics) return std::unexpected(physics.error());
  material.physics = std::move(*physics);
  return material;
}

}  // namespace velkora_usd_scene
