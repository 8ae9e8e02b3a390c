/*
 * Chooses a scene format from the file name's extension alone, without opening the file.
 */
#include "tarvensim/loader/scene_format.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tarvensim::loader::scene_format {

std::optional<SceneFormat> from_path(const std::filesystem::path& path) {
  // Matching is exact and case-sensitive: "URDF" is found because it has its own entry, while
  // "XML" is not.
  static constexpr std::array<std::pair<std::string_view, SceneFormat>, 8> table{{
      {"xml", SceneFormat::Mjcf},
      {"urdf", SceneFormat::Urdf},
      {"URDF", SceneFormat::Urdf},
      {"usd", SceneFormat::Usd},
      {"usda", SceneFormat::Usd},
      {"usdc", SceneFormat::Usd},
      {"json", SceneFormat::Vsd},
      {"vsdb", SceneFormat::Vsdb},
  }};
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // A name such as ".xml" counts as having no extension. Otherwise the last dot decides, so
  // "a.b.usd" gives "usd".
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  for (const auto& [text, format] : table) {
    if (extension == text) return format;
  }
  return std::nullopt;
}

}  // namespace tarvensim::loader::scene_format
