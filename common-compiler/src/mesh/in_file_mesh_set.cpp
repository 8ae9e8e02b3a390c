/*
 * Builds a set around a single mesh, and turns a set into render bundles by following names from
 * mesh to material to texture. One name that does not resolve fails the whole conversion with a
 * Parse error citing the set's name.
 */
#include "common_compiler/mesh/in_file_mesh_set.hpp"

#include <fmt/format.h>

namespace common_compiler::mesh {

InFileMeshSet InFileMeshSet::from_raw_mesh(MeshData mesh) {
  InFileMeshSet set;
  set.name = mesh.name;
  // The key is copied out first because the next statement moves the mesh away.
  std::string key = mesh.name;
  set.meshes.emplace_back(std::move(key), InFileMesh{std::move(mesh), std::nullopt});
  return set;
}

std::expected<std::vector<std::pair<std::string, RenderMeshBundle>>, error::LoadError>
InFileMeshSet::into_render_meshes() && {
  using error::LoadError;
  std::vector<std::pair<std::string, RenderMeshBundle>> bundles;
  bundles.reserve(meshes.size());
  for (auto& [name, in_file] : meshes) {
    // The mesh is moved, so the set is spent even when a later lookup fails. Materials and
    // textures are copied, since several meshes may name the same one.
    RenderMeshBundle bundle{std::move(in_file.mesh), std::nullopt, std::nullopt};
    if (in_file.material) {
      auto material = materials.find(*in_file.material);
      if (material == materials.end())
        return std::unexpected(LoadError{LoadError::Parse{
            fmt::format("Material `{}` not found in {}", *in_file.material, this->name)}});
      if (const auto& texture_name = material->second.texture_name) {
        auto texture = textures.find(*texture_name);
        if (texture == textures.end())
          return std::unexpected(
              LoadError{LoadError::Parse{fmt::format("Texture `{}` not found in {}", *texture_name, this->name)}});
        bundle.texture = texture->second;
      }
      bundle.material = material->second;
    }
    bundles.emplace_back(name, std::move(bundle));
  }
  return bundles;
}

}  // namespace common_compiler::mesh
