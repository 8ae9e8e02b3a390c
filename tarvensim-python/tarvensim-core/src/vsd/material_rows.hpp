#pragma once

// The rows of the material and texture classes: class, attribute and `value`
// docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

template <>
struct ClassFacts<descriptor::visuals::Material> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 24> field_docs{{
      {"name", "str: (Read/Write) Global identifier name, if from file, file name is prefixed."},
      {"color", "list[float]: (Read/Write) Base albedo color."},
      {"emissive", "list[float]: (Read/Write) Linear RGB emissive color"},
      {"emissive_intensity", "float: (Read/Write) Scalar intensity multiplier for emissive color."},
      {"specular_color", "list[float]: (Read/Write) Specular color tint."},
      {"texture_name", "Optional[str]: (Read/Write) Main texture name for this material."},
      {"tex_repeat", "list[float]: (Read/Write) UV repeat factor."},
      {"tex_translation", "list[float]: (Read/Write) UV translation offset."},
      {"tex_uniform", "bool: (Read/Write) Whether to enforce uniform texture scaling."},
      {"tex_origin", "TexcoordOrigin: (Read/Write) Texture coordinate origin convention."},
      {"reflectance", "float: (Read/Write) Reflection strength."},
      {"ior", "float: (Read/Write) Index of refraction."},
      {"transmisive", "float: (Read/Write) Transmission amount."},
      {"metallic", "float: (Read/Write) Metallic factor."},
      {"roughness", "float: (Read/Write) Surface roughness factor."},
      {"flip_tangent_u", "bool: (Read/Write) Flip tangent-space U axis for normal mapping."},
      {"flip_tangent_v", "bool: (Read/Write) Flip tangent-space V axis for normal mapping."},
      {"layers", "list[Layer]: (Read/Write) Additional texture layers."},
      {"alpha_mode", "AlphaMode: (Read/Write) Alpha blending/masking mode."},
      {"detail_repeat", "list[float]: (Read/Write) UV repeat factor for detail textures."},
      {"detail_strength", "float: (Read/Write) Strength of detail-normal contribution."},
      {"both_side", "bool: (Read/Write) Whether to render both front and back faces."},
      {"depth_bias", "int: (Read/Write) Depth bias used to mitigate z-fighting."},
      {"cast_shadow", "bool: (Read/Write) Whether geometries using this material cast shadows."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::AlphaMode> : ComparedRow {
  static constexpr const char* doc =
      "Alpha blending mode for materials.\n\nVariants:\n   opaque\n   mask(float)\n   blend\n   multiply";
  static constexpr const char* value_doc =
      "None | float: Associated data of the active variant.\n\nReturns None for unit variants.";
};
template <>
struct ClassFacts<descriptor::visuals::Layer> : ClassFacts<void> {
  static constexpr const char* doc = "A texture layer within a material, binding a texture to a semantic role.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"texture_name", "Optional[str]: (Read/Write) Referenced texture name for this layer."},
      {"role", "MaterialRole: (Read/Write) Semantic role of this texture layer."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::BuildinAttr> : ClassFacts<void> {
  static constexpr const char* doc = "Attributes for procedurally generated textures (gradient, checker, flat).";
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"rgb1", "list[float]: (Read/Write) Primary color used by generated texture."},
      {"rgb2", "list[float]: (Read/Write) Secondary color used by generated texture."},
      {"width", "float: (Read/Write) Generated texture width in pixels."},
      {"height", "float: (Read/Write) Generated texture height in pixels."},
      {"mark", "Mark: (Read/Write) Marker pattern type."},
      {"markrgb", "list[float]: (Read/Write) Marker color."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::DynamicTextureDesc> : ClassFacts<void> {
  static constexpr const char* doc = "Descriptor for a dynamic texture whose pixel content is set at runtime.";
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"width", "int: (Read/Write)"},
      {"height", "int: (Read/Write)"},
      {"channels", "int: (Read/Write) Number of channels: 3 (RGB) or 4 (RGBA)."},
      {"per_instance",
       "bool: (Read/Write) When true, each scene instance gets its own texture content\nvia a TextureAtlas. When "
       "false (default), all instances share\nthe same texture."},
  }};
};
template <>
struct ClassFacts<descriptor::visuals::TextureSource> : ComparedRow {
  static constexpr const char* doc =
      "Source type for a texture.\n\nVariants:\n   file(str)\n   gradient(BuildinAttr)\n   checker(BuildinAttr)\n"
      "   flat(BuildinAttr)\n   dynamic(DynamicTextureDesc)";
  static constexpr const char* value_doc =
      "str | BuildinAttr | DynamicTextureDesc: Associated data of the active variant.";
};
template <>
struct ClassFacts<descriptor::visuals::Texture> : ClassFacts<void> {
  static constexpr const char* doc = "A texture asset with its source, type, and rendering properties.";
  static constexpr std::array<FieldDoc, 8> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional texture name."},
      {"source", "TextureSource: (Read/Write) Texture source definition."},
      {"type_", "TextureType: (Read/Write) Texture usage/type."},
      {"color_space", "ColorSpace: (Read/Write) Declared texture color space."},
      {"gen_mipmaps", "bool: (Read/Write) Whether mipmaps should be generated."},
      {"compress",
       "bool: (Read/Write) Whether the texture should be runtime-compressed to a GPU block-compressed\n"
       "format (BC3 on native) at load time. Defaults to `false`; set via the MJCF\n"
       "`<compiler compress>` global flag (broadcast to every texture at compile time)."},
      {"grid_size", "Optional[list[int]]: (Read/Write) Optional grid size for tiled/atlas textures."},
      {"grid_layout", "Optional[list[SkyboxLayout]]: (Read/Write) Optional layout mapping for skybox faces."},
  }};
};

}  // namespace tarvensim_python::vsd
