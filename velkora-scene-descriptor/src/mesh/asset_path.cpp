/*
 * Builds, prints and hashes the address of a mesh: a file or an in-memory name, with an optional
 * part inside it. The printed form is for reading, while the hash works on the stored bytes.
 */
#include "velkora_scene_descriptor/mesh/asset_path.hpp"

#include "tarven_utils/utf8.hpp"

namespace velkora_scene_descriptor::mesh {

AssetPath AssetPath::with_in_file_path(std::string_view in_file_path) const {
  return AssetPath{location, std::string(in_file_path)};
}

// Gives "memory:box" or "a.glb#Body", for example. Invalid UTF-8 in a file path is converted
// lossily, so different paths may print alike.
std::string AssetPath::to_string() const {
  std::string text;
  if (const auto* memory = std::get_if<MemoryLocation>(&location)) {
    text = "memory:" + memory->name;
  } else {
    text = tarven_utils::text::utf8_lossy(std::get<FileLocation>(location).path.native());
  }
  if (in_file_path) text += "#" + *in_file_path;
  return text;
}

}  // namespace velkora_scene_descriptor::mesh

std::size_t std::hash<velkora_scene_descriptor::mesh::AssetPath>::operator()(
    const velkora_scene_descriptor::mesh::AssetPath& path) const noexcept {
  using namespace velkora_scene_descriptor::mesh;
  // boost-style combination of the three parts.
  auto combine = [](std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
  };
  // Starting from the variant index separates a memory name from a file path with the same text.
  std::size_t seed = path.location.index();
  if (const auto* memory = std::get_if<MemoryLocation>(&path.location)) {
    seed = combine(seed, std::hash<std::string>{}(memory->name));
  } else {
    seed = combine(seed, std::hash<std::string>{}(std::get<FileLocation>(path.location).path.native()));
  }
  // Adding 1 keeps a present part whose hash is 0 distinct from an absent part.
  seed = combine(seed, path.in_file_path ? std::hash<std::string>{}(*path.in_file_path) + 1 : 0);
  return seed;
}
