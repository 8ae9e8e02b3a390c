#pragma once

// Mesh cooking of one scene compilation: every loaded mesh source is canonicalised and
// registered with the cooking pipeline, the materials and textures the mesh files carry
// are gathered, and the collision shapes the scene's geoms need are cooked.

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tarven_utils/asset.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "tarvensim_hl/vsd2model/progress.hpp"
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"
#include "velkora_scene_descriptor/assets.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/mesh/asset_path.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"
#include "velkora_scene_descriptor/physics/simulate_option.hpp"

namespace tarvensim_hl::vsd2model {

using velkora_scene_descriptor::mesh::AssetPath;
using velkora_scene_descriptor::mesh::MeshData;

/// One mesh of a file or buffer, with what the file says about its look.
struct InFileMeshMaterial {
  std::string name;
  MeshData mesh;
  std::optional<asset::Material> material;
  std::optional<asset::Texture> texture;
};

/// One mesh asset of the scene, as the loader found it.
struct LoadedMeshSource {
  AssetPath source;
  std::string name;
  /// The in-file meshes to use; empty: all.
  std::set<std::string> using_meshes;
  velkora_scene_descriptor::mesh::MeshTransform transform;
  velkora_scene_descriptor::mesh::MeshCollisionCookPolicy collision_cooking{};
};

/// What asset fetching hands to mesh cooking.
struct AssetLoadOutput {
  std::vector<LoadedMeshSource> mesh_sources;
  tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField> hfields;
  /// Per source path, the meshes it holds in file order.
  std::unordered_map<AssetPath, std::vector<InFileMeshMaterial>> in_file_meshes;
  std::map<std::string, asset::Material> materials;
  std::map<std::string, asset::Texture> textures;
};

struct CookedMeshAssets {
  asset::CanonicalMeshSet canonical;
  asset::MeshModelMetadata metadata;
  tarvensim_mesh_cooking::pipeline::artifact::PreparedCollisionArtifacts artifacts;
  tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField> hfields;
};

/// The load output of a scene whose meshes are all held in memory: each in-memory
/// asset N becomes source "memory:N" holding one mesh named N; a file asset becomes a
/// source without meshes (cooking then reports it as not found). Materials and
/// textures are copied from the asset table; height fields are left empty.
AssetLoadOutput in_memory_asset_load_output(const velkora_scene_descriptor::assets::AssetSpecs& assets);

/// Canonicalises and registers every mesh of every source (a mesh that fails is
/// skipped with the warning "skipping invalid mesh asset {} in {}#{}: {}"), records
/// materials, textures and bindings on a mesh's first sighting, then cooks. Fails with
/// "Mesh not found in assets: {}" for a source without loaded meshes, "mesh source {}
/// references missing in-file meshes: {}" when `using_meshes` names meshes the file
/// lacks, and "Mesh cooking failed: {}" when cooking fails. Decomposition progress goes
/// to `progress` under the stage "coacd".
std::expected<CookedMeshAssets, CompileError> cook_mesh_assets(
    AssetLoadOutput load, const velkora_scene_descriptor::physics::SimulateOption& options,
    const velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy, ProgressReporter progress);

}  // namespace tarvensim_hl::vsd2model
