#pragma once

// The asset set of a world: named meshes, render materials, textures, height fields and
// Gaussian clouds, and the skybox texture's name.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarven_utils/merge.hpp"
#include "velkora_scene_descriptor/gaussian_splat.hpp"
#include "velkora_scene_descriptor/hfield.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/material.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace velkora_scene_descriptor::assets {

struct AssetSpecs {
  std::map<std::string, mesh::MeshAsset> meshes;
  std::map<std::string, visuals::Material> materials;
  std::map<std::string, visuals::Texture> textures;
  /// A key of `textures`, shown as the sky.
  std::optional<std::string> skybox;
  std::map<std::string, hfield::HFieldSource> hfields;
  std::map<std::string, gaussian_splat::GaussianCloudSpec> gaussian_clouds;

  /// Adds a mesh under `name`: "Mesh with name '{}' already exists in Assets." when the
  /// name is taken, the present mesh then kept.
  std::expected<void, std::string> add_mesh(std::string name, mesh::MeshAsset mesh);

  /// The first failure of `MeshData::validate` over the in-memory meshes, then of
  /// `GaussianCloudSource::validate` over the Gaussian clouds, in map order.
  std::expected<void, std::string> validate() const;

  /// Every file path the assets name: mesh files, texture files, height-field files and
  /// Gaussian-cloud files, in that order and each map in key order.
  std::vector<std::filesystem::path*> iter_path_mut();

  /// Every path of `iter_path_mut` joined onto `base_dir` (an absolute path stays as it
  /// is) and normalised lexically; the file system is not consulted.
  void add_base_dir(const std::filesystem::path& base_dir);

  /// Copies, as stored, of the file paths of the mesh assets, then of the height fields, in
  /// map order; a path named twice is listed twice.
  std::vector<std::filesystem::path> get_to_load_paths() const;

  /// Every map key, the names held inside the records (a material's name and texture
  /// names, a texture's name, an in-memory mesh's or height field's name) and the skybox.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<AssetSpecs>) {
  using namespace serde;
  using A = AssetSpecs;
  return record_with_default<A>("AssetSpecs", field("meshes", &A::meshes), field("materials", &A::materials),
                                field("textures", &A::textures), field("skybox", &A::skybox),
                                field("hfields", &A::hfields), field("gaussian_clouds", &A::gaussian_clouds));
}

/// Merges `meshes`, `materials`, `textures`, `skybox`, `hfields` and `gaussian_clouds` in
/// that order, each by name under `mode`; the first conflict ends the merge.
tarven_utils::merge::MergeResult merge(AssetSpecs& self, AssetSpecs other, tarven_utils::merge::MergeMode mode);

}  // namespace velkora_scene_descriptor::assets
