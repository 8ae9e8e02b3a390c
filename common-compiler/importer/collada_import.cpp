/*
 * Turns COLLADA text into a flat list of meshes, using assimp to parse it. The node tree is first
 * flattened into instances, each instance is then paired with its material by position, and the
 * pairs are converted into plain arrays. The scene belongs to the local importer, so instances and
 * materials are borrowed pointers that must not outlive the call, while the result holds its own
 * copies.
 */
#include "collada_import.hpp"

#include "mesh_parse_error.hpp"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>

#include <vector>

namespace common_compiler::mesh {

namespace {

// One use of a mesh by a node. Several instances may point to the same mesh with different
// transforms.
struct Instance {
  const aiMesh* mesh;
  aiMatrix4x4 transform;
};

// Geometry instances in node order, each with the node's transform accumulated through
// its parents. An explicit stack keeps deep node trees off the thread's stack.
std::vector<Instance> collect_instances(const aiScene& scene) {
  std::vector<Instance> out;
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{scene.mRootNode, aiMatrix4x4()}};
  while (!pending.empty()) {
    // Copied out, since `pop_back` destroys the entry and the pushes below may reallocate the
    // vector.
    const auto [node, parent] = pending.back();
    pending.pop_back();
    const aiMatrix4x4 transform = parent * node->mTransformation;
    for (unsigned i = 0; i < node->mNumMeshes; ++i)
      if (node->mMeshes[i] < scene.mNumMeshes) out.push_back({scene.mMeshes[node->mMeshes[i]], transform});
    // Pushed last to first so that the first child is popped next, which keeps document order. The
    // test before the decrement also copes with zero children.
    for (unsigned i = node->mNumChildren; i-- > 0;) pending.emplace_back(node->mChildren[i], transform);
  }
  return out;
}

ColladaMesh convert(const aiMesh& source, const aiMatrix4x4& transform, const aiMaterial& material) {
  ColladaMesh mesh;
  mesh.name = source.mName.C_Str();
  // Each material property is copied only if the lookup succeeds; otherwise the field keeps its
  // default.
  if (aiString name; material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) mesh.material_name = name.C_Str();
  if (aiColor4D diffuse; material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
    mesh.diffuse = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
  if (float reflectivity = 0; material.Get(AI_MATKEY_REFLECTIVITY, reflectivity) == AI_SUCCESS)
    mesh.reflectivity = reflectivity;
  if (aiString path; material.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) mesh.diffuse_texture = path.C_Str();

  // Widened before the product, which would wrap in 32 bits above 1,431,655,765 vertices.
  mesh.positions.reserve(3 * std::size_t{source.mNumVertices});
  for (unsigned v = 0; v < source.mNumVertices; ++v) {
    const aiVector3D p = transform * source.mVertices[v];
    mesh.positions.insert(mesh.positions.end(), {p.x, p.y, p.z});
  }
  for (unsigned f = 0; f < source.mNumFaces; ++f) {
    const aiFace& face = source.mFaces[f];
    // Triangulation leaves points and lines as they are, so faces with one or two indices are
    // dropped to keep three indices per triangle.
    if (face.mNumIndices == 3) mesh.triangles.insert(mesh.triangles.end(), face.mIndices, face.mIndices + 3);
  }
  for (unsigned set_index : {0u, 1u})
    if (source.mTextureCoords[set_index] != nullptr)
      for (unsigned v = 0; v < source.mNumVertices; ++v)
        mesh.texcoord.insert(mesh.texcoord.end(),
                             {source.mTextureCoords[set_index][v].x, 1.0f - source.mTextureCoords[set_index][v].y});
  if (source.mNormals != nullptr) {
    // Created only when the source has normals, so their absence stays distinguishable.
    std::vector<float>& normals = mesh.normals.emplace();
    normals.reserve(3 * std::size_t{source.mNumVertices});
    for (unsigned v = 0; v < source.mNumVertices; ++v)
      normals.insert(normals.end(), {source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z});
  }
  return mesh;
}

}  // namespace

std::expected<ColladaScene, std::string> import_collada(const std::string& text, const std::string& quoted) {
  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, true);
  // Text in memory has no file name, so the "dae" hint tells assimp the format.
  const aiScene* scene = importer.ReadFileFromMemory(text.data(), text.size(), aiProcess_Triangulate, "dae");
  if (scene == nullptr || scene->mRootNode == nullptr)
    return std::unexpected(fmt::format("{}: {}", quoted, detail::library_message(importer.GetErrorString())));

  const std::vector<Instance> instances = collect_instances(*scene);
  std::vector<const aiMaterial*> materials;
  for (const Instance& instance : instances)
    if (instance.mesh->mMaterialIndex < scene->mNumMaterials) materials.push_back(scene->mMaterials[instance.mesh->mMaterialIndex]);
  // An instance with an invalid material index adds no entry, which would shift the later ones.
  // Equal counts guarantee that `materials[i]` belongs to `instances[i]`.
  if (instances.size() != materials.size())
    return std::unexpected(fmt::format("Mesh count{} is not equal to material count{} in dae file {}", instances.size(),
                                       materials.size(), quoted));

  ColladaScene result;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    if (instances[i].mesh->mNumVertices == 0) continue;
    result.meshes.push_back(convert(*instances[i].mesh, instances[i].transform, *materials[i]));
    // The number counts skipped empty meshes too: if the second of three is empty, the results
    // carry 0 and 2.
    result.meshes.back().instance = static_cast<std::uint32_t>(i);
  }
  return result;
}

}  // namespace common_compiler::mesh
