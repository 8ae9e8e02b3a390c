#pragma once

// The model's mesh store: the canonical meshes of the compile, the mesh sources by
// asset name, and the render materials and textures bound to the meshes.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_mesh_cooking/pipeline/source.hpp"
#include "velkora_scene_descriptor/visuals/material.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace tarvensim_hl::asset {

using tarvensim_mesh_cooking::pipeline::key::MeshSourceInfo;
using tarvensim_mesh_cooking::pipeline::source::CanonicalMeshSet;
using tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh;
using velkora_scene_descriptor::visuals::Material;
using velkora_scene_descriptor::visuals::Texture;

struct MeshModelMetadata {
  /// Canonical mesh id to the key of its material in `materials`, if any.
  std::map<std::uint64_t, std::optional<std::string>> bindings;
  std::map<std::string, Material> materials;
  std::map<std::string, Texture> textures;
};

/// One canonical mesh of a source with the material it is drawn with.
struct MaterialMesh {
  std::uint64_t id = 0;
  const CanonicalMesh* mesh = nullptr;
  const Material* material = nullptr;
};

class MeshModelSet;

/// One source of a `MeshModelSet`, borrowed.
struct MeshSourceRef {
  const MeshSourceInfo& info;
  const MeshModelSet& set;

  /// The source's meshes in id-list order, each with `material_override` (a key of the
  /// materials) when given, else with its bound material. Fails with "material {} is
  /// referenced but not defined" for an unknown override and "material binding missing
  /// for mesh {}" for a mesh without a binding entry.
  std::expected<std::vector<MaterialMesh>, std::string> iter_material_meshes(
      const std::optional<std::string>& material_override) const;
};

class MeshModelSet final : public tarvensim_core::anyset::Storable<MeshModelSet, tarvensim_core::plugin::Module> {
public:
  MeshModelSet() = default;
  MeshModelSet(CanonicalMeshSet canonical, MeshModelMetadata metadata)
      : canonical(std::move(canonical)), metadata(std::move(metadata)) {}

  /// The source of mesh asset `name`, or "mesh asset {} not loaded" (name quoted).
  std::expected<MeshSourceRef, std::string> mesh_source(const std::string& name) const;

  CanonicalMeshSet canonical;
  MeshModelMetadata metadata;
};

}  // namespace tarvensim_hl::asset

TARVEN_TYPE_NAME(tarvensim_hl::asset::MeshModelSet, "tarvensim_hl::asset::MeshModelSet");
