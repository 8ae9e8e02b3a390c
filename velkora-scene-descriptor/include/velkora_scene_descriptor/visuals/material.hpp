#pragma once

// Render materials: the asset set keeps them by name and geometries name the one they
// use. Nothing is validated; texture names are resolved by the renderer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"

namespace velkora_scene_descriptor::visuals {

/// What a layer's texture is used for.
enum class MaterialRole : std::uint8_t { Rgb = 0, Normal = 1, Orm = 2, Emissive = 3, Rgba = 4, DetailNormal = 5 };

constexpr auto serde_declaration(std::type_identity<MaterialRole>) {
  return serde::unit_enum<MaterialRole>("MaterialRole", "Rgb", "Normal", "Orm", "Emissive", "Rgba", "DetailNormal");
}

/// One texture layer, binding a texture to a role. Documents must give the role; a new
/// layer built in code starts as `Rgb` without texture.
struct Layer {
  /// A key of the asset set's `textures`.
  std::optional<std::string> texture_name;
  MaterialRole role = MaterialRole::Rgb;

  bool operator==(const Layer&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Layer>) {
  using namespace serde;
  return record<Layer>("Layer", field("texture_name", &Layer::texture_name), field("role", &Layer::role));
}

/// Where texture coordinate (0, 0) lies.
enum class TexcoordOrigin : std::uint8_t { TopLeft = 0, BottomLeft = 1 };

constexpr auto serde_declaration(std::type_identity<TexcoordOrigin>) {
  return serde::unit_enum<TexcoordOrigin>("TexcoordOrigin", "TopLeft", "BottomLeft");
}

struct AlphaOpaque {
  bool operator==(const AlphaOpaque&) const = default;
};
/// Alpha masking with a cutoff.
struct AlphaMask {
  float value = 0.0f;
  bool operator==(const AlphaMask&) const = default;
};
struct AlphaBlend {
  bool operator==(const AlphaBlend&) const = default;
};
struct AlphaMultiply {
  bool operator==(const AlphaMultiply&) const = default;
};

/// How alpha is treated. Default: `Opaque`.
struct AlphaMode : std::variant<AlphaOpaque, AlphaMask, AlphaBlend, AlphaMultiply> {
  using variant::variant;

  bool operator==(const AlphaMode&) const = default;
};

constexpr auto serde_declaration(std::type_identity<AlphaMode>) {
  using namespace serde;
  return variant_enum<AlphaMode>("AlphaMode", unit_variant<AlphaOpaque>("Opaque"),
                                 newtype_variant("Mask", &AlphaMask::value), unit_variant<AlphaBlend>("Blend"),
                                 unit_variant<AlphaMultiply>("Multiply"));
}

/// Every field has a default; together they are the default material that documents
/// and the model importers start from.
struct Material {
  /// For a material from a file, the file name is its prefix.
  std::string name;
  /// Base albedo.
  Color color{{0.5f, 0.5f, 0.5f, 1.0f}};
  /// Linear RGB emission, scaled by `emissive_intensity`.
  Color emissive{{0.0f, 0.0f, 0.0f, 0.0f}};
  float emissive_intensity = 1000.0f;
  Color specular_color{{1.0f, 1.0f, 1.0f, 1.0f}};
  /// The main texture, a key of the asset set's `textures`.
  std::optional<std::string> texture_name;
  /// UV repeat factor and offset, (u, v).
  std::array<float, 2> tex_repeat{1.0f, 1.0f};
  std::array<float, 2> tex_translation{0.0f, 0.0f};
  bool tex_uniform = false;
  TexcoordOrigin tex_origin = TexcoordOrigin::TopLeft;
  float reflectance = 0.0f;
  /// Index of refraction.
  float ior = 1.0f;
  /// Transmission amount (the key is spelled so).
  float transmisive = 0.0f;
  float metallic = 0.5f;
  float roughness = 0.5f;
  /// Flip the tangent-space U or V axis for normal mapping.
  bool flip_tangent_u = false;
  bool flip_tangent_v = false;
  std::vector<Layer> layers;
  AlphaMode alpha_mode;
  /// UV repeat factor and strength of detail-normal textures.
  std::array<float, 2> detail_repeat{1.0f, 1.0f};
  float detail_strength = 1.0f;
  /// Render front and back faces.
  bool both_side = false;
  /// Against z-fighting.
  std::uint32_t depth_bias = 0;
  bool cast_shadow = true;

  /// Its name (also when empty), its main texture and every layer's texture, each when
  /// present. The asset set decides about keeping asset names before calling it.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  /// Whether some layer is a normal map (`Normal` or `DetailNormal`).
  bool use_normal_map() const;

  bool operator==(const Material&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Material>) {
  using namespace serde;
  using M = Material;
  return record_with_default<M>(
      "Material", field("name", &M::name), field("color", &M::color), field("emissive", &M::emissive),
      field("emissive_intensity", &M::emissive_intensity), field("specular_color", &M::specular_color),
      field("texture_name", &M::texture_name), field("tex_repeat", &M::tex_repeat),
      field("tex_translation", &M::tex_translation), field("tex_uniform", &M::tex_uniform),
      field("tex_origin", &M::tex_origin), field("reflectance", &M::reflectance), field("ior", &M::ior),
      field("transmisive", &M::transmisive), field("metallic", &M::metallic), field("roughness", &M::roughness),
      field("flip_tangent_u", &M::flip_tangent_u), field("flip_tangent_v", &M::flip_tangent_v),
      field("layers", &M::layers), field("alpha_mode", &M::alpha_mode), field("detail_repeat", &M::detail_repeat),
      field("detail_strength", &M::detail_strength), field("both_side", &M::both_side),
      field("depth_bias", &M::depth_bias), field("cast_shadow", &M::cast_shadow));
}

}  // namespace velkora_scene_descriptor::visuals
