// Triangulating USD polygons and cutting submeshes out of the result.

#include <cstdint>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "usd2vsd_rs/geometry/mesh_geom.hpp"

namespace usd2vsd_rs::geometry {

using velkora_scene_descriptor::mesh::MeshData;
using velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;
using velkora_usd_scene::MessageError;

MessageError invalid_mesh_index(std::string_view mesh_path) {
  return MessageError{fmt::format("negative faceVertexIndices value on mesh {}", mesh_path)};
}

std::expected<TriangulatedMesh, MessageError> triangulate_mesh(const std::string& mesh_path,
                                                               const std::vector<std::array<float, 3>>& points,
                                                               const std::vector<std::int64_t>& face_vertex_counts,
                                                               const std::vector<std::int64_t>& face_vertex_indices,
                                                               const std::optional<std::vector<std::array<float, 2>>>& st) {
  TriangulatedMesh mesh;
  std::vector<Vec3u> triangles;
  auto corner = [&](std::size_t at) -> std::expected<std::uint32_t, MessageError> {
    const std::int64_t index = face_vertex_indices[at];
    if (index < 0 || index > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
      return std::unexpected(invalid_mesh_index(mesh_path));
    return static_cast<std::uint32_t>(index);
  };
  std::size_t offset = 0;
  for (const std::int64_t count : face_vertex_counts) {
    if (count < 0)
      return std::unexpected(MessageError{fmt::format("negative faceVertexCounts value on mesh {}", mesh_path)});
    const auto n = static_cast<std::uint64_t>(count);
    const std::size_t first = triangles.size();
    if (n >= 3) {
      if (n > face_vertex_indices.size() - offset)
        return std::unexpected(
            MessageError{fmt::format("faceVertexCounts exceeds faceVertexIndices on mesh {}", mesh_path)});
      // A fan around the face's first corner.
      auto apex = corner(offset);
      if (!apex) return std::unexpected(apex.error());
      for (std::size_t k = 0; k + 3 <= n; ++k) {
        auto b = corner(offset + k + 1);
        if (!b) return std::unexpected(b.error());
        auto c = corner(offset + k + 2);
        if (!c) return std::unexpected(c.error());
        triangles.emplace_back(*apex, *b, *c);
      }
    }
    mesh.faces.emplace_back(first, triangles.size());
    // A short face still uses up its indices; past the end nothing more is read.
    offset += static_cast<std::size_t>(std::min<std::uint64_t>(n, face_vertex_indices.size() - offset));
  }

  MeshData& data = mesh.data;
  data.name = mesh_path;
  data.vertices.reserve(points.size());
  for (const auto& p : points) data.vertices.emplace_back(p[0], p[1], p[2]);
  data.triangles = std::move(triangles);
  if (st && st->size() == points.size()) {
    std::vector<Eigen::Vector2f> texcoord;
    texcoord.reserve(st->size());
    for (const auto& uv : *st) texcoord.emplace_back(uv[0], uv[1]);
    data.texcoord = std::move(texcoord);
  }
  if (auto valid = data.validate(); !valid) return std::unexpected(MessageError{valid.error()});
  return mesh;
}

std::expected<MeshData, MessageError> submesh_data(const TriangulatedMesh& mesh, const std::string& name,
                                                   const std::vector<std::size_t>& faces, std::string_view mesh_path) {
  const std::vector<Vec3u>& triangles = *mesh.data.triangles;
  if (triangles.empty()) return std::unexpected(MessageError{fmt::format("mesh {} has no triangles", mesh_path)});
  const std::size_t vertex_count = mesh.data.vertices.size();

  std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
  std::vector<std::uint32_t> used;  // old index of each new one
  std::vector<Vec3u> out;
  for (const std::size_t face : faces) {
    if (face >= mesh.faces.size())
      return std::unexpected(
          MessageError{fmt::format("GeomSubset face index {} is out of range for mesh {}", face, mesh_path)});
    const auto [first, last] = mesh.faces[face];
    for (std::size_t t = first; t < last; ++t) {
      Vec3u remapped;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t old_index = triangles[t][k];
        auto seen = renumbered.find(old_index);
        if (seen != renumbered.end()) {
          remapped[k] = seen->second;
          continue;
        }
        if (old_index >= vertex_count)
          return std::unexpected(
              MessageError{fmt::format("mesh vertex index {} is out of range for mesh {}", old_index, mesh_path)});
        // Every old index is below 2^32, so the new ones always fit.
        const auto new_index = static_cast<std::uint32_t>(used.size());
        renumbered.emplace(old_index, new_index);
        used.push_back(old_index);
        remapped[k] = new_index;
      }
      out.push_back(remapped);
    }
  }

  MeshData sub;
  sub.name = name;
  auto gather = [&](const auto& source) {
    std::decay_t<decltype(*source)> values;
    values.reserve(used.size());
    for (const std::uint32_t old_index : used) values.push_back((*source)[old_index]);
    return values;
  };
  sub.vertices = gather(&mesh.data.vertices);
  sub.triangles = std::move(out);
  if (mesh.data.texcoord) sub.texcoord = gather(&*mesh.data.texcoord);
  if (mesh.data.normal) sub.normal = gather(&*mesh.data.normal);
  if (mesh.data.tangents) sub.tangents = gather(&*mesh.data.tangents);
  if (auto valid = sub.validate(); !valid) return std::unexpected(MessageError{valid.error()});
  return sub;
}

}  // namespace usd2vsd_rs::geometry
