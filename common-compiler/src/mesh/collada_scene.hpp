#pragma once

// What the COLLADA importer is given and gives us, as plain data that crosses a process
// boundary: the importer runs in a helper program of its own (importer/), which reads its
// request and sends its scene back as bytes.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common_compiler::mesh {

/// One geometry instance with vertices, and the parts of its material we keep.
struct ColladaMesh {
  /// Position among all geometry instances in node order, the empty ones included.
  std::uint32_t instance = 0;
  std::string name;
  std::optional<std::string> material_name;
  std::optional<std::array<float, 4>> diffuse;
  std::optional<float> reflectivity;
  std::optional<std::string> diffuse_texture;
  /// x, y, z per vertex, moved by the instancing node's accumulated transform.
  std::vector<float> positions;
  /// Three vertex indices per triangle.
  std::vector<std::uint32_t> triangles;
  /// u, v per coordinate: texture-coordinate set 0, then set 1, V flipped.
  std::vector<float> texcoord;
  /// x, y, z per vertex when the mesh has normals.
  std::optional<std::vector<float>> normals;
};

struct ColladaScene {
  std::vector<ColladaMesh> meshes;
};

std::string encode_collada_scene(const ColladaScene& scene);

/// The scene `encode_collada_scene` wrote, or none when the bytes are not one.
std::optional<ColladaScene> decode_collada_scene(std::string_view bytes);

/// A document for the importer: its text, its path in quoted form for messages, and its
/// element nesting, which sizes the importer's stack.
struct ColladaRequest {
  std::string text;
  std::string quoted;
  std::uint64_t depth = 0;
};

std::string encode_collada_request(const ColladaRequest& request);

/// The request `encode_collada_request` wrote, or none when the bytes are not one.
std::optional<ColladaRequest> decode_collada_request(std::string_view bytes);

/// The importer's reply: its scene, or the message it refused the document with.
using ColladaReply = std::expected<ColladaScene, std::string>;

std::string encode_collada_reply(const ColladaReply& reply);

/// The reply `encode_collada_reply` wrote, or none when the bytes are not one.
std::optional<ColladaReply> decode_collada_reply(std::string_view bytes);

}  // namespace common_compiler::mesh
