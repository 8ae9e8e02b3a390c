/*
 * Looks up a loaded mesh asset by name and lists its submeshes, each paired with the material it
 * is drawn with. An override material, when given, replaces the bound material of every submesh.
 */
#include "tarvensim_hl/asset/mesh_model_set.hpp"

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarvensim_hl::asset {

using tarven_utils::text::debug;

std::expected<MeshSourceRef, std::string> MeshModelSet::mesh_source(const std::string& name) const {
  const auto found = canonical.sources.find(name);
  if (found == canonical.sources.end()) return std::unexpected(fmt::format("mesh asset {} not loaded", debug(name)));
  return MeshSourceRef{found->second, *this};
}

std::expected<std::vector<MaterialMesh>, std::string> MeshSourceRef::iter_material_meshes(
    const std::optional<std::string>& material_override) const {
  // The override is resolved before the loop, so an undefined name fails even when the source has
  // no submeshes.
  const Material* override_material = nullptr;
  if (material_override) {
    const auto found = set.metadata.materials.find(*material_override);
    if (found == set.metadata.materials.end()) {
      return std::unexpected(fmt::format("material {} is referenced but not defined", debug(*material_override)));
    }
    override_material = &found->second;
  }
  std::vector<MaterialMesh> out;
  for (const std::uint64_t id : info.submesh_ids) {
    const auto binding = set.metadata.bindings.find(id);
    if (binding == set.metadata.bindings.end()) {
      return std::unexpected(fmt::format("material binding missing for mesh {}", id));
    }
    const Material* material = override_material;
    // A missing binding entry is an error, but an entry holding no material name is valid and
    // leaves the pointer null.
    if (material == nullptr && binding->second) {
      const auto found = set.metadata.materials.find(*binding->second);
      if (found == set.metadata.materials.end()) {
        return std::unexpected(fmt::format("material {} is referenced but not defined", debug(*binding->second)));
      }
      material = &found->second;
    }
    // The mesh and material are pointers into the set, not copies, so the result must not outlive
    // them.
    out.push_back({id, &set.canonical.meshes.at(id), material});
  }
  return out;
}

}  // namespace tarvensim_hl::asset
