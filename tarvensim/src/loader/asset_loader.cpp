/*
 * Loads a scene's meshes and height fields, either from a source directory or from buffers in
 * memory, and gathers them with the materials and textures into one output. Both routes load
 * meshes first and stop at the first error, so a mesh failure means that height fields are not
 * attempted.
 */
#include "tarvensim/loader/asset_loader.hpp"

#include <vector>

#include "tarvensim/loader/hfield.hpp"
#include "tarvensim/loader/mesh.hpp"

namespace tarvensim::loader {

using common_compiler::error::LoadError;

namespace {

// The list follows the map's iteration order, and the keys are dropped. Fields are moved out,
// which is why the map is taken by value.
HFieldSet to_set(hfield::HFieldMap fields) {
  std::vector<tarvensim_core::model::hfield::HField> list;
  list.reserve(fields.size());
  for (auto& [name, field] : fields) list.push_back(std::move(field));
  return HFieldSet(std::move(list));
}

// By this point the meshes and height fields have been moved out of assets, so only its materials
// and textures are taken here.
AssetLoadOutput output_of(mesh::LoadedMeshes meshes, hfield::HFieldMap fields,
                          velkora_scene_descriptor::assets::AssetSpecs& assets) {
  AssetLoadOutput output;
  output.mesh_sources = std::move(meshes.sources);
  output.in_file_meshes = std::move(meshes.in_file_meshes);
  output.hfields = to_set(std::move(fields));
  output.materials = std::move(assets.materials);
  output.textures = std::move(assets.textures);
  return output;
}

}  // namespace

std::expected<AssetLoadOutput, LoadError> Loader::load_asset(velkora_scene_descriptor::assets::AssetSpecs assets) && {
  auto meshes = mesh::VsdMeshesLoader{source_dir, std::move(assets.meshes)}.load_meshes();
  if (!meshes) return std::unexpected(std::move(meshes.error()));
  // The directory is moved only at its last use; the mesh loader above needs it intact, so the
  // order of the two loads matters.
  auto fields = hfield::HFieldSetLoader{std::move(source_dir), std::move(assets.hfields)}.load_hfields();
  if (!fields) return std::unexpected(std::move(fields.error()));
  return output_of(std::move(*meshes), std::move(*fields), assets);
}

// Both loaders receive the same buffers by mutable reference, meshes first.
std::expected<AssetLoadOutput, LoadError> load_asset_from_buf(velkora_scene_descriptor::assets::AssetSpecs assets,
                                                              ByteMap& buffers, std::filesystem::path base_dir) {
  auto meshes = mesh::VsdMeshesLoader{base_dir, std::move(assets.meshes)}.load_from_buf(buffers);
  if (!meshes) return std::unexpected(std::move(meshes.error()));
  auto fields = hfield::HFieldSetLoader{std::move(base_dir), std::move(assets.hfields)}.load_from_bufs(buffers);
  if (!fields) return std::unexpected(std::move(fields.error()));
  return output_of(std::move(*meshes), std::move(*fields), assets);
}

}  // namespace tarvensim::loader
