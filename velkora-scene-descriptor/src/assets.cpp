/*
 * Holds a scene's meshes, materials, textures, height fields and Gaussian clouds in maps keyed by
 * name, plus a skybox name, and checks, renames, merges and re-bases them as one set. Path
 * rewriting goes through iter_path_mut, which hands out pointers into the stored assets, so
 * callers edit file locations without knowing which kind of asset owns them. Renaming first
 * changes names stored inside the assets and then rebuilds the maps under new keys, so pointers
 * taken before a rename must not be used after it.
 */
#include "velkora_scene_descriptor/assets.hpp"

#include <fmt/format.h>

#include "tarven_utils/path.hpp"

namespace velkora_scene_descriptor::assets {

using tools::name::NameModifyKind;

namespace {

/// The same map with every key renamed.
template <class V>
std::map<std::string, V> renamed_keys(std::map<std::string, V> map, NameModifyKind kind, std::string_view affix) {
  // Map keys are const, so a rename needs a new map. The old one came in by value, which lets its
  // values be moved instead of copied. Should two keys come out equal, the later one in key order
  // replaces the earlier.
  std::map<std::string, V> out;
  for (auto& [key, value] : map) {
    std::string name = key;
    tools::name::modify_name_with_kind(name, kind, affix);
    out.insert_or_assign(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace

// A name already in use is an error and leaves the stored mesh as it was. The test comes before
// the moves because the message still needs the name.
std::expected<void, std::string> AssetSpecs::add_mesh(std::string name, mesh::MeshAsset mesh) {
  if (meshes.contains(name)) {
    return std::unexpected(fmt::format("Mesh with name '{}' already exists in Assets.", name));
  }
  meshes.emplace(std::move(name), std::move(mesh));
  return {};
}

std::expected<void, std::string> AssetSpecs::validate() const {
  for (const auto& [name, asset] : meshes) {
    // Vertex arrays can be checked only when the mesh is held in memory; a mesh given by path
    // passes without being read.
    if (const auto* buffer = std::get_if<mesh::MeshBuffer>(&asset.source)) {
      if (auto checked = buffer->data.validate(); !checked) return checked;
    }
  }
  for (const auto& [name, cloud] : gaussian_clouds) {
    if (auto checked = cloud.source.validate(); !checked) return checked;
  }
  return {};
}

std::vector<std::filesystem::path*> AssetSpecs::iter_path_mut() {
  std::vector<std::filesystem::path*> paths;
  for (auto& [name, asset] : meshes) {
    if (auto* file = std::get_if<mesh::MeshPath>(&asset.source)) paths.push_back(&file->path);
  }
  for (auto& [name, texture] : textures) {
    if (auto* file = std::get_if<visuals::TextureFile>(&texture.source)) paths.push_back(&file->value);
  }
  for (auto& [name, field] : hfields) {
    if (auto* file = std::get_if<hfield::HFieldPath>(&field.source_type)) paths.push_back(&file->path);
  }
  for (auto& [name, cloud] : gaussian_clouds) paths.push_back(&cloud.source.path);
  return paths;
}

void AssetSpecs::add_base_dir(const std::filesystem::path& base_dir) {
  // Joining drops base_dir when the path is absolute. A relative path gains the directory on each
  // call: with base "a", "m.stl" joins to "a/m.stl", and a second call would join that to
  // "a/a/m.stl".
  for (std::filesystem::path* path : iter_path_mut()) *path = tarven_utils::path::normalize_path(base_dir / *path);
}

// Narrower than iter_path_mut: texture files and Gaussian clouds are not listed. The result holds
// copies, so changing them leaves the assets alone.
std::vector<std::filesystem::path> AssetSpecs::get_to_load_paths() const {
  std::vector<std::filesystem::path> paths;
  for (const auto& [name, asset] : meshes) {
    if (const auto* file = std::get_if<mesh::MeshPath>(&asset.source)) paths.push_back(file->path);
  }
  for (const auto& [name, field] : hfields) {
    if (const auto* file = std::get_if<hfield::HFieldPath>(&field.source_type)) paths.push_back(file->path);
  }
  return paths;
}

void AssetSpecs::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool keep_asset_names) {
  for (auto& [key, asset] : meshes) {
    if (auto* buffer = std::get_if<mesh::MeshBuffer>(&asset.source)) {
      tools::name::modify_name_with_kind(buffer->data.name, kind, affix);
    }
  }
  for (auto& [key, material] : materials) material.modify_name_with_kind(kind, affix, keep_asset_names);
  for (auto& [key, texture] : textures) texture.modify_name_with_kind(kind, affix, keep_asset_names);
  for (auto& [key, field] : hfields) {
    if (auto* buffer = std::get_if<hfield::HFieldBuffer>(&field.source_type)) {
      tools::name::modify_name_with_kind(buffer->name, kind, affix);
    }
  }
  meshes = renamed_keys(std::move(meshes), kind, affix);
  materials = renamed_keys(std::move(materials), kind, affix);
  textures = renamed_keys(std::move(textures), kind, affix);
  hfields = renamed_keys(std::move(hfields), kind, affix);
  gaussian_clouds = renamed_keys(std::move(gaussian_clouds), kind, affix);
  tools::name::modify_name_with_kind(skybox, kind, affix);
}

tarven_utils::merge::MergeResult merge(AssetSpecs& self, AssetSpecs other, tarven_utils::merge::MergeMode mode) {
  using tarven_utils::merge::field;
  return tarven_utils::merge::merge_fields(
      mode, field("meshes", self.meshes, other.meshes), field("materials", self.materials, other.materials),
      field("textures", self.textures, other.textures), field("skybox", self.skybox, other.skybox),
      field("hfields", self.hfields, other.hfields),
      field("gaussian_clouds", self.gaussian_clouds, other.gaussian_clouds));
}

}  // namespace velkora_scene_descriptor::assets
