#include "app_framework/mesh/mesh.hpp"

#include <cstring>
#include <span>

#include <Eigen/Geometry>
#include <fmt/format.h>

namespace app_framework::mesh {

std::uint32_t attribute_size(VertexAttribute attribute) {
  switch (attribute) {
    case VertexAttribute::Position:
    case VertexAttribute::Normal: return 12;
    case VertexAttribute::Uv0: return 8;
    case VertexAttribute::Tangent:
    case VertexAttribute::Color: return 16;
  }
  return 0;
}

std::uint32_t MeshVertexLayoutKey::stride() const {
  std::uint32_t bytes = 0;
  for (std::uint32_t i = 0; i < vertex_attribute_count; ++i)
    if (has(VertexAttribute{i})) bytes += attribute_size(VertexAttribute{i});
  return bytes;
}

std::uint32_t MeshVertexLayoutKey::offset(VertexAttribute a) const {
  std::uint32_t bytes = 0;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(a); ++i)
    if (has(VertexAttribute{i})) bytes += attribute_size(VertexAttribute{i});
  return bytes;
}

std::size_t Mesh::element_count() const {
  if (!indices) return vertex_count();
  return std::visit([](const auto& list) { return list.size(); }, *indices);
}

MeshVertexLayoutKey Mesh::layout_key() const {
  MeshVertexLayoutKey key;
  auto mark = [&](VertexAttribute a, bool present) {
    if (present) key.attributes |= 1u << static_cast<std::uint32_t>(a);
  };
  mark(VertexAttribute::Position, true);
  mark(VertexAttribute::Normal, !normals.empty());
  mark(VertexAttribute::Uv0, !uvs.empty());
  mark(VertexAttribute::Tangent, !tangents.empty());
  mark(VertexAttribute::Color, !colors.empty());
  return key;
}

std::expected<void, MeshError> Mesh::validate() const {
  const std::size_t n = positions.size();
  const std::pair<const char*, std::size_t> arrays[] = {
      {"normals", normals.size()}, {"uvs", uvs.size()}, {"tangents", tangents.size()}, {"colors", colors.size()}};
  for (const auto& [name, size] : arrays)
    if (size != 0 && size != n)
      return std::unexpected(MeshError{fmt::format("the mesh has {} positions but {} {}", n, size, name)});
  if (indices) {
    std::optional<std::size_t> bad;
    std::visit(
        [&](const auto& list) {
          for (std::size_t i = 0; i < list.size() && !bad; ++i)
            if (list[i] >= n) bad = i;
        },
        *indices);
    if (bad)
      return std::unexpected(MeshError{fmt::format("index {} of the mesh is out of range for its {} vertices", *bad, n)});
  }
  // A level is drawn with the pipeline made for this mesh: same topology and layout.
  for (std::size_t i = 0; i < detail_levels.size(); ++i) {
    const Mesh& level = detail_levels[i].mesh;
    if (level.topology != topology || level.layout_key() != layout_key())
      return std::unexpected(
          MeshError{fmt::format("detail level {} of the mesh differs from it in topology or vertex layout", i)});
    if (auto valid = level.validate(); !valid)
      return std::unexpected(MeshError{fmt::format("detail level {}: {}", i, valid.error().text)});
  }
  return {};
}

namespace {

template <class T>
void put(std::byte*& out, const T& value) {
  std::memcpy(out, value.data(), sizeof(float) * T::SizeAtCompileTime);
  out += sizeof(float) * T::SizeAtCompileTime;
}

}  // namespace

std::vector<std::byte> Mesh::interleaved_vertices() const {
  const MeshVertexLayoutKey key = layout_key();
  std::vector<std::byte> bytes(key.stride() * vertex_count());
  std::byte* out = bytes.data();
  for (std::size_t i = 0; i < vertex_count(); ++i) {
    put(out, positions[i]);
    if (!normals.empty()) put(out, normals[i]);
    if (!uvs.empty()) put(out, uvs[i]);
    if (!tangents.empty()) put(out, tangents[i]);
    if (!colors.empty()) put(out, colors[i]);
  }
  return bytes;
}

std::vector<std::byte> Mesh::index_bytes() const {
  if (!indices) return {};
  return std::visit(
      [](const auto& list) {
        const auto raw = std::as_bytes(std::span(list));
        return std::vector<std::byte>(raw.begin(), raw.end());
      },
      *indices);
}

std::optional<Aabb> Mesh::compute_aabb() const {
  if (positions.empty()) return std::nullopt;
  Eigen::Vector3f lo = positions.front(), hi = positions.front();
  for (const auto& p : positions) {
    lo = lo.cwiseMin(p);
    hi = hi.cwiseMax(p);
  }
  return Aabb{0.5f * (lo + hi), 0.5f * (hi - lo)};
}

void Mesh::compute_flat_normals() {
  normals.assign(positions.size(), Eigen::Vector3f::UnitY());
  for (std::size_t t = 0; t + 2 < positions.size(); t += 3) {
    const Eigen::Vector3f n =
        (positions[t + 1] - positions[t]).cross(positions[t + 2] - positions[t]).normalized();
    normals[t] = normals[t + 1] = normals[t + 2] = n;
  }
}

}  // namespace app_framework::mesh
