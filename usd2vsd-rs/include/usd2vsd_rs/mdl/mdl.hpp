#pragma once

// A small scanner for MDL source files: the diffuse texture and colour that a material
// definition passes to a known base material (OmniPBR, OmniGlass, GlassWithVolume).
// It reads argument lists only; MDL is not parsed.

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/schemas/shading.hpp"

namespace usd2vsd_rs::mdl {

/// No "diffuse_texture" argument.
struct TextureNotSeen {
  bool operator==(const TextureNotSeen&) const = default;
};
/// The last "diffuse_texture" argument named no file.
struct TextureWithoutFile {
  bool operator==(const TextureWithoutFile&) const = default;
};
/// Otherwise the file the last one names.
using MdlTexture = std::variant<TextureNotSeen, TextureWithoutFile, std::filesystem::path>;

struct MdlMaterial {
  MdlTexture diffuse_texture{};
  /// The last colour argument's value; absent when that argument was unreadable.
  std::optional<std::array<float, 3>> diffuse_color{};

  bool operator==(const MdlMaterial&) const = default;
};

/// The MDL material of a shader's "info:mdl:sourceAsset": none without a source, for a
/// missing file, or when no known base call is found. A source that exists but cannot be
/// canonicalised, is not a regular file, or is not UTF-8 text is an error.
std::expected<std::optional<MdlMaterial>, velkora_usd_scene::MessageError> material_for_shader(
    const velkora_usd_scene::UsdShader& shader);

/// `text` without its comments; a "/* */" leaves one space. String literals are kept whole.
std::string strip_comments(std::string_view text);

/// From `position` on, the argument text of the first call of a known base material, with
/// whether it is a glass one; none when a '(' with nothing before it back to `position`
/// comes first, or at the end, or when the call's ')' is missing.
std::optional<std::pair<bool, std::string>> base_call_args_after(std::string_view text, std::size_t position);

/// The arguments of an argument list, split at commas outside brackets and strings.
std::vector<std::string_view> split_arguments(std::string_view args);

/// The text inside "name(" … ")" (up to the last ')'), or none.
std::optional<std::string> function_inner(std::string_view value, std::string_view name);

}  // namespace usd2vsd_rs::mdl
