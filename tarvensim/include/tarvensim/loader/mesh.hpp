#pragma once

// The mesh assets of a scene: the meshes each file or in-memory source holds, and one
// loaded source per asset, for mesh cooking.

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "common_compiler/error.hpp"
#include "tarvensim/loader/byte_map.hpp"
#include "tarvensim_hl/vsd2model/cook_mesh_assets.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/mesh/asset_path.hpp"

namespace tarvensim::loader::mesh {

using velkora_scene_descriptor::mesh::AssetPath;

// The records mesh cooking takes.
using tarvensim_hl::vsd2model::InFileMeshMaterial;
using tarvensim_hl::vsd2model::LoadedMeshSource;

using InFileMeshes = std::unordered_map<AssetPath, std::vector<InFileMeshMaterial>>;

struct LoadedMeshes {
  /// One entry per distinct source: a file's meshes in file order (keyed by the
  /// resolved file path), or the single mesh of an in-memory asset (keyed
  /// "memory:<asset>").
  InFileMeshes in_file_meshes;
  /// One per mesh asset, in table order.
  std::vector<LoadedMeshSource> sources;
};

/// The mesh table of a scene with the directory its relative paths are resolved
/// against. Both operations consume the loader.
struct VsdMeshesLoader {
  std::filesystem::path base_dir;
  std::map<std::string, velkora_scene_descriptor::mesh::MeshAsset> meshes;

  /// Reads every mesh file (all before any is parsed; a second asset naming a file
  /// reads it again), then `load_from_buf`. The first unreadable file fails the call.
  std::expected<LoadedMeshes, common_compiler::error::LoadError> load_meshes() &&;

  /// Parses each distinct file once, taking its bytes out of `bytes` (entries no asset
  /// names stay); a file without bytes fails with InvalidPath {path, "failed to load
  /// file"}; reader errors pass unchanged. An in-memory mesh becomes the single mesh
  /// of its source, renamed after the asset. The first failure ends the call.
  std::expected<LoadedMeshes, common_compiler::error::LoadError> load_from_buf(ByteMap& bytes) &&;
};

}  // namespace tarvensim::loader::mesh
