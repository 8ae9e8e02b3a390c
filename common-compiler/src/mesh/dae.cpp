#include "readers.hpp"

#include "collada_counts.hpp"

#include "common_compiler/load.hpp"
#include "common_compiler/mesh/unique_in_file_path.hpp"

#include <tarven_utils/text.hpp>
#include <tarven_utils/utf8.hpp>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include <unordered_set>

namespace common_compiler::mesh {

namespace {

using error::LoadError;
using velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;
namespace visuals = velkora_scene_descriptor::visuals;

// UTF-16 (either byte order, after its byte-order mark) to UTF-8.
std::expected<std::string, std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::unexpected(std::string("utf-16 text of odd length"));
  std::string out;
  out.reserve(bytes.size());
  auto unit_at = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unit_at(i);
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 3 >= bytes.size()) return std::unexpected(std::string("invalid utf-16: unpaired surrogate"));
      const char32_t low = unit_at(i + 2);
      if (low < 0xDC00 || low >= 0xE000) return std::unexpected(std::string("invalid utf-16: unpaired surrogate"));
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (c >= 0xDC00 && c < 0xE000) {
      return std::unexpected(std::string("invalid utf-16: unpaired surrogate"));
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The text by its byte-order mark: UTF-8 (mark skipped), UTF-16 in either order; UTF-32 is
// refused; without a mark UTF-8.
std::expected<std::string, std::string> decode_text(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4)) || bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4)))
    return std::unexpected(std::string("utf-32 is not supported"));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), true);
  else if (bytes.starts_with("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), false);
  if (!tarven_utils::text::is_valid_utf8(bytes)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return std::string(bytes);
}

struct Instance {
  const aiMesh* mesh;
  aiMatrix4x4 transform;
};

// Geometry instances in node order (depth first, parents before children), each with the
// node's transform accumulated through its parents.
void collect(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, std::vector<Instance>& out) {
  const aiMatrix4x4 transform = parent * node.mTransformation;
  for (unsigned i = 0; i < node.mNumMeshes; ++i)
    if (node.mMeshes[i] < scene.mNumMeshes) out.push_back({scene.mMeshes[node.mMeshes[i]], transform});
  for (unsigned i = 0; i < node.mNumChildren; ++i) collect(scene, *node.mChildren[i], transform, out);
}

std::unexpected<LoadError> parse_error(std::string message) {
  return std::unexpected(LoadError{LoadError::Parse{std::move(message)}});
}

}  // namespace

std::expected<InFileMeshSet, LoadError> read_dae_set(std::string_view bytes, const std::filesystem::path& path,
                                                     const std::string& file_text) {
  const std::string quoted = tarven_utils::text::debug(file_text);
  auto failure = [&](std::string_view what) { return parse_error(fmt::format("{}: {}", quoted, what)); };

  auto text = decode_text(bytes);
  if (!text) return failure(text.error());
  // The XML is checked first, so that only COLLADA documents reach the COLLADA importer.
  pugi::xml_document document;
  const pugi::xml_parse_result xml = document.load_buffer(text->data(), text->size(), pugi::parse_default, pugi::encoding_utf8);
  if (!xml) return failure(fmt::format("XML error at offset {}: {}", xml.offset, xml.description()));
  if (std::string_view root = document.document_element().name(); root != "COLLADA")
    return failure(fmt::format("root element `{}` is not COLLADA", root));
  if (auto counts = check_collada_counts(document); !counts) return failure(counts.error());

  Assimp::Importer importer;
  // Coordinates as the document writes them: no up-axis rotation.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_USE_COLLADA_NAMES, true);
  const aiScene* scene = importer.ReadFileFromMemory(text->data(), text->size(), aiProcess_Triangulate, "dae");
  if (scene == nullptr || scene->mRootNode == nullptr) return failure(importer.GetErrorString());

  std::vector<Instance> instances;
  collect(*scene, *scene->mRootNode, aiMatrix4x4(), instances);
  std::vector<const aiMaterial*> materials;
  for (const Instance& instance : instances)
    if (instance.mesh->mMaterialIndex < scene->mNumMaterials) materials.push_back(scene->mMaterials[instance.mesh->mMaterialIndex]);
  if (instances.size() != materials.size())
    return parse_error(fmt::format("Mesh count{} is not equal to material count{} in dae file {}", instances.size(),
                                   materials.size(), quoted));

  const std::filesystem::path directory = path.parent_path();
  std::unordered_set<std::string> reserved;
  for (const Instance& instance : instances)
    if (instance.mesh->mNumVertices > 0 && instance.mesh->mName.length > 0) reserved.insert(instance.mesh->mName.C_Str());
  std::unordered_set<std::string> used;

  InFileMeshSet set;
  set.name = file_text;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const aiMesh& source = *instances[i].mesh;
    if (source.mNumVertices == 0) continue;
    std::string name = unique_in_file_path(source.mName.C_Str(), "mesh", i, used, reserved);

    const aiMaterial& from = *materials[i];
    visuals::Material material;
    aiString material_name;
    if (from.Get(AI_MATKEY_NAME, material_name) == AI_SUCCESS) material.name = material_name.C_Str();
    if (aiColor4D diffuse; from.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS) {
      auto color = visuals::Color::make(diffuse.r, diffuse.g, diffuse.b, diffuse.a);
      if (!color) return parse_error(color.error().message());
      material.color = *color;
    }
    if (float reflectivity = 0; from.Get(AI_MATKEY_REFLECTIVITY, reflectivity) == AI_SUCCESS)
      material.reflectance = reflectivity;
    if (aiString texture_path; from.GetTexture(aiTextureType_DIFFUSE, 0, &texture_path) == AI_SUCCESS) {
      const std::string texture_text = texture_path.C_Str();
      material.texture_name = texture_text;
      visuals::Texture texture;
      texture.name = texture_text;
      texture.source = visuals::TextureFile{normalize_source_path(directory / texture_text)};
      texture.type_ = visuals::TextureType::D2;
      texture.color_space = visuals::ColorSpace::Srgb;
      texture.gen_mipmaps = true;
      texture.compress = false;
      set.textures.insert_or_assign(texture_text, std::move(texture));
    }
    const std::string material_key = material.name;
    set.materials.insert_or_assign(material_key, std::move(material));

    MeshData mesh;
    mesh.name = name;
    mesh.vertices.reserve(source.mNumVertices);
    for (unsigned v = 0; v < source.mNumVertices; ++v) {
      const aiVector3D p = instances[i].transform * source.mVertices[v];
      mesh.vertices.emplace_back(p.x, p.y, p.z);
    }
    std::vector<Vec3u> triangles;
    triangles.reserve(source.mNumFaces);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
      const aiFace& face = source.mFaces[f];
      if (face.mNumIndices == 3) triangles.emplace_back(face.mIndices[0], face.mIndices[1], face.mIndices[2]);
    }
    mesh.triangles = std::move(triangles);
    // Texture-coordinate sets 0 and 1 one after the other, V flipped; together they must
    // give one coordinate per vertex.
    std::vector<Eigen::Vector2f> texcoord;
    for (unsigned set_index : {0u, 1u})
      if (source.mTextureCoords[set_index] != nullptr)
        for (unsigned v = 0; v < source.mNumVertices; ++v)
          texcoord.emplace_back(source.mTextureCoords[set_index][v].x, 1.0f - source.mTextureCoords[set_index][v].y);
    if (!texcoord.empty()) {
      if (texcoord.size() != source.mNumVertices)
        return parse_error(fmt::format("Mesh `{}` has {} texture coordinates for {} vertices in dae file {}", name,
                                       texcoord.size(), source.mNumVertices, quoted));
      mesh.texcoord = std::move(texcoord);
    }
    if (source.mNormals != nullptr) {
      std::vector<Eigen::Vector3f> normal;
      normal.reserve(source.mNumVertices);
      for (unsigned v = 0; v < source.mNumVertices; ++v)
        normal.emplace_back(source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z);
      mesh.normal = std::move(normal);
    }
    set.meshes.emplace_back(std::move(name), InFileMesh{std::move(mesh), material_key});
  }
  return set;
}

}  // namespace common_compiler::mesh
