/*
 * Gathers meshes from memory and from files into decoded mesh lists, plus one source record per
 * named asset. `load_meshes` reads the files into a byte map and `load_from_buf` does the
 * decoding. A record refers to its meshes through an `AssetPath` key, so assets that name the same
 * file share one decoded list while keeping their own transform and cooking settings. The first
 * error ends the load.
 */
#include "tarvensim/loader/mesh.hpp"

#include "common_compiler/mesh/mesh_loader.hpp"

namespace tarvensim::loader::mesh {

using common_compiler::error::LoadError;
using velkora_scene_descriptor::mesh::FileLocation;
using velkora_scene_descriptor::mesh::MemoryLocation;
using velkora_scene_descriptor::mesh::MeshBuffer;
using velkora_scene_descriptor::mesh::MeshPath;

std::expected<LoadedMeshes, LoadError> VsdMeshesLoader::load_meshes() && {
  ByteMap bytes;
  for (const auto& [name, asset] : meshes) {
    const auto* file = std::get_if<MeshPath>(&asset.source);
    if (file == nullptr) continue;
    const std::filesystem::path resolved = resolve_asset_path(base_dir, file->path);
    auto content = read_asset_file(resolved);
    if (!content) return std::unexpected(std::move(content.error()));
    // Assets that resolve to the same path leave a single entry here, which is enough because
    // `load_from_buf` decodes each file once.
    bytes.insert_or_assign(resolved, std::move(*content));
  }
  return std::move(*this).load_from_buf(bytes);
}

std::expected<LoadedMeshes, LoadError> VsdMeshesLoader::load_from_buf(ByteMap& bytes) && {
  // The table is taken over whole so that mesh data can be moved out of it instead of copied.
  std::map<std::string, velkora_scene_descriptor::mesh::MeshAsset> table = std::move(meshes);
  meshes.clear();
  LoadedMeshes loaded;
  for (auto& [name, asset] : table) {
    LoadedMeshSource source;
    source.name = name;
    source.transform = asset.transform;
    source.collision_cooking = asset.collision_cooking;
    if (auto* buffer = std::get_if<MeshBuffer>(&asset.source)) {
      // The asset's name serves as the key. Names are unique in the table, so two buffers never
      // share an entry.
      source.source = AssetPath{MemoryLocation{name}, std::nullopt};
      if (!loaded.in_file_meshes.contains(source.source)) {
        buffer->data.name = name;
        loaded.in_file_meshes.emplace(
            source.source, std::vector<InFileMeshMaterial>{{name, std::move(buffer->data), std::nullopt, std::nullopt}});
      }
    } else {
      auto& file = std::get<MeshPath>(asset.source);
      const std::filesystem::path resolved = resolve_asset_path(base_dir, file.path);
      source.source = AssetPath{FileLocation{resolved}, std::nullopt};
      // The selection stays with this asset's record. The shared list below keeps every mesh of
      // the file, since another asset may select different ones.
      source.using_meshes = std::move(file.using_meshes);
      // This test must precede the byte lookup: the first asset to use a file removes its bytes
      // from the map, so a second one would find nothing there and fail.
      if (!loaded.in_file_meshes.contains(source.source)) {
        std::optional<std::string> content;
        if (auto entry = bytes.find(resolved); entry != bytes.end()) {
          content = std::move(entry->second);
          bytes.erase(entry);
        }
        if (!content) return std::unexpected(LoadError{LoadError::InvalidPath{resolved, "failed to load file"}});
        // The resolved path: the reader also takes relative buffer and texture
        // references against its directory.
        auto set = common_compiler::mesh::TarvenMeshLoader::read_buf(*content, resolved);
        if (!set) return std::unexpected(std::move(set.error()));
        auto bundles = std::move(*set).into_render_meshes();
        if (!bundles) return std::unexpected(std::move(bundles.error()));
        std::vector<InFileMeshMaterial> list;
        list.reserve(bundles->size());
        for (auto& [in_file_name, bundle] : *bundles) {
          list.push_back({std::move(in_file_name), std::move(bundle.mesh), std::move(bundle.material),
                          std::move(bundle.texture)});
        }
        loaded.in_file_meshes.emplace(source.source, std::move(list));
      }
    }
    // Records follow the order of the sorted table, by asset name, whatever the kind of source.
    loaded.sources.push_back(std::move(source));
  }
  return loaded;
}

}  // namespace tarvensim::loader::mesh
