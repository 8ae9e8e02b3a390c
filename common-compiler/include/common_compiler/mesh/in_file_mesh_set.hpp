#pragma once

// All meshes read from one mesh file, each under a name unique within the file, with the
// materials and textures the file declares; and their conversion into render bundles.

#include "common_compiler/error.hpp"

#include <velkora_scene_descriptor/mesh.hpp>
#include <velkora_scene_descriptor/visuals/material.hpp>
#include <velkora_scene_descriptor/visuals/texture.hpp>

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace common_compiler::mesh {

using velkora_scene_descriptor::mesh::MeshData;
using velkora_scene_descriptor::visuals::Material;
using velkora_scene_descriptor::visuals::Texture;

struct InFileMesh {
  MeshData mesh;
  /// A key of the set's materials.
  std::optional<std::string> material;
};

struct RenderMeshBundle {
  MeshData mesh;
  std::optional<Material> material;
  std::optional<Texture> texture;
};

struct InFileMeshSet {
  /// The file path as text for OBJ, DAE and glTF; the single mesh's name for STL.
  std::string name;
  /// In file order; every name appears once.
  std::vector<std::pair<std::string, InFileMesh>> meshes;
  std::map<std::string, Material> materials;
  std::map<std::string, Texture> textures;

  /// A set holding `mesh` under its own name, named after it, without materials.
  static InFileMeshSet from_raw_mesh(MeshData mesh);

  /// (in-file name, bundle) in the set's order, each mesh with a copy of its material and
  /// of that material's texture. Fails with "Material `{}` not found in {}" or
  /// "Texture `{}` not found in {}" (the missing name, the set's name).
  std::expected<std::vector<std::pair<std::string, RenderMeshBundle>>, error::LoadError> into_render_meshes() &&;
};

}  // namespace common_compiler::mesh
