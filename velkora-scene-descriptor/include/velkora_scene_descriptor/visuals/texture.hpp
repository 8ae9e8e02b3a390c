#pragma once

// Texture assets: where the pixels come from, what the texture is for and how it is
// loaded. The asset set keeps them by name; materials, the skybox and probes refer to
// them by that name.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::visuals {

/// Marker pattern of a generated texture.
enum class Mark : std::uint8_t { None_ = 0, Edge = 1, Cross = 2, Random = 3 };

constexpr auto serde_declaration(std::type_identity<Mark>) {
  return serde::unit_enum<Mark>("Mark", "None_", "Edge", "Cross", "Random");
}

/// Attributes of a generated (gradient, checker or flat) texture. The colours are plain
/// RGB triples without range check; the size is in pixels. Default: all zeros.
struct BuildinAttr {
  std::array<float, 3> rgb1{};
  std::array<float, 3> rgb2{};
  float width = 0.0f;
  float height = 0.0f;
  Mark mark = Mark::None_;
  std::array<float, 3> markrgb{};

  bool operator==(const BuildinAttr&) const = default;
};

constexpr auto serde_declaration(std::type_identity<BuildinAttr>) {
  using namespace serde;
  using B = BuildinAttr;
  return record<B>("BuildinAttr", field("rgb1", &B::rgb1), field("rgb2", &B::rgb2), field("width", &B::width),
                   field("height", &B::height), field("mark", &B::mark), field("markrgb", &B::markrgb));
}

/// A texture whose pixels are written at run time. A zero size is kept; the renderer
/// skips such a texture.
struct DynamicTextureDesc {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  /// 3 (RGB) or 4 (RGBA); not checked here.
  std::uint8_t channels = 3;
  /// Each scene instance gets its own content (packed into an atlas) instead of one
  /// shared texture.
  bool per_instance = false;

  bool operator==(const DynamicTextureDesc&) const = default;
};

constexpr auto serde_declaration(std::type_identity<DynamicTextureDesc>) {
  using namespace serde;
  using D = DynamicTextureDesc;
  return record<D>("DynamicTextureDesc", field("width", &D::width), field("height", &D::height),
                   defaulted("channels", &D::channels, std::uint8_t{3}), defaulted("per_instance", &D::per_instance));
}

/// Pixels from an image file; the path is kept as written.
struct TextureFile {
  std::filesystem::path value;
  bool operator==(const TextureFile&) const = default;
};
struct TextureGradient {
  BuildinAttr value;
  bool operator==(const TextureGradient&) const = default;
};
struct TextureChecker {
  BuildinAttr value;
  bool operator==(const TextureChecker&) const = default;
};
/// An image of one colour.
struct TextureFlat {
  BuildinAttr value;
  bool operator==(const TextureFlat&) const = default;
};
struct TextureDynamic {
  DynamicTextureDesc value;
  bool operator==(const TextureDynamic&) const = default;
};

/// Where a texture's pixels come from. Default: `Flat` with the all-zero attributes.
struct TextureSource : std::variant<TextureFile, TextureGradient, TextureChecker, TextureFlat, TextureDynamic> {
  using variant::variant;
  TextureSource() : variant(TextureFlat{}) {}

  bool operator==(const TextureSource&) const = default;
};

constexpr auto serde_declaration(std::type_identity<TextureSource>) {
  using namespace serde;
  return variant_enum<TextureSource>(
      "TextureSource", newtype_variant("File", &TextureFile::value),
      newtype_variant("Gradient", &TextureGradient::value), newtype_variant("Checker", &TextureChecker::value),
      newtype_variant("Flat", &TextureFlat::value), newtype_variant("Dynamic", &TextureDynamic::value));
}

/// What a texture is used for. A prebaked `EnvDiff`/`EnvSpec` pair wins over `EnvHDR`.
enum class TextureType : std::uint8_t { D2 = 0, Skybox = 1, EnvHDR = 2, EnvDiff = 3, EnvSpec = 4, Probe = 5 };

constexpr auto serde_declaration(std::type_identity<TextureType>) {
  return serde::unit_enum<TextureType>("TextureType", "D2", "Skybox", "EnvHDR", "EnvDiff", "EnvSpec", "Probe");
}

/// The colour space a texture's data is declared in.
enum class ColorSpace : std::uint8_t { Srgb = 0, Linear = 1 };

constexpr auto serde_declaration(std::type_identity<ColorSpace>) {
  return serde::unit_enum<ColorSpace>("ColorSpace", "Srgb", "Linear");
}

/// The cube face one cell of a skybox grid holds. `Unsupported` marks a cell whose
/// source description named no face.
enum class SkyboxLayout : std::uint8_t {
  Right = 0,
  Left = 1,
  Up = 2,
  Down = 3,
  Front = 4,
  Back = 5,
  Ignore = 6,
  Unsupported = 7,
};

constexpr auto serde_declaration(std::type_identity<SkyboxLayout>) {
  return serde::unit_enum<SkyboxLayout>("SkyboxLayout", "Right", "Left", "Up", "Down", "Front", "Back", "Ignore",
                                        "Unsupported");
}

struct Texture {
  std::optional<std::string> name;
  TextureSource source;
  TextureType type_ = TextureType::D2;
  ColorSpace color_space = ColorSpace::Srgb;
  bool gen_mipmaps = false;
  /// Compress to a GPU block format (BC3 on the native renderer) at load.
  bool compress = false;
  /// Grid of a tiled texture, such as a skybox laid out as cells of one image.
  std::optional<std::array<std::uint32_t, 2>> grid_size;
  /// The face each grid cell holds, one entry per cell.
  std::optional<std::vector<SkyboxLayout>> grid_layout;

  /// Its name, when present; the asset set renames the table key itself.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const Texture&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Texture>) {
  using namespace serde;
  using T = Texture;
  return record<T>("Texture", field("name", &T::name), field("source", &T::source), field("type_", &T::type_),
                   field("color_space", &T::color_space), field("gen_mipmaps", &T::gen_mipmaps),
                   defaulted("compress", &T::compress), field("grid_size", &T::grid_size),
                   field("grid_layout", &T::grid_layout));
}

}  // namespace velkora_scene_descriptor::visuals
