// The primitives built from rings of vertices around the +Y axis. A ring at angle
// φ = 2π·j / n has its vertex j at (r·sin φ, y, r·cos φ), so increasing j runs
// counter-clockwise seen from +Y; each ring repeats its first vertex at j = n for the
// UV seam.
#include <cmath>
#include <algorithm>
#include <array>
#include <map>
#include <numbers>

#include <fmt/format.h>

#include "app_framework/mesh/primitives.hpp"

namespace app_framework::mesh {

namespace {

constexpr float pi_f = std::numbers::pi_v<float>;

Eigen::Vector3f around(float phi) { return {std::sin(phi), 0.0f, std::cos(phi)}; }

/// Triangles between consecutive rings of `n + 1` vertices starting at `first`, ring
/// `a` above ring `b`, facing outwards.
void stitch(std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b, std::uint32_t n) {
  for (std::uint32_t j = 0; j < n; ++j)
    for (std::uint32_t i : {a + j, b + j, b + j + 1, a + j, b + j + 1, a + j + 1}) out.push_back(i);
}

Indices narrowest(std::vector<std::uint32_t> indices, std::size_t vertices) {
  if (vertices > 65535) return indices;
  return std::vector<std::uint16_t>(indices.begin(), indices.end());
}

/// A flat disc cap at height y facing `up` (+1 or −1).
void add_cap(Mesh& mesh, std::vector<std::uint32_t>& indices, float radius, float y, float up, std::uint32_t n) {
  const auto center = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.push_back({0, y, 0});
  mesh.normals.push_back({0, up, 0});
  mesh.uvs.push_back({0.5f, 0.5f});
  for (std::uint32_t j = 0; j <= n; ++j) {
    const Eigen::Vector3f d = around(2 * pi_f * static_cast<float>(j) / static_cast<float>(n));
    mesh.positions.push_back(Eigen::Vector3f(radius * d.x(), y, radius * d.z()));
    mesh.normals.push_back({0, up, 0});
    mesh.uvs.push_back({0.5f + 0.5f * d.x(), 0.5f - 0.5f * up * d.z()});
  }
  for (std::uint32_t j = 0; j < n; ++j) {
    // Seen from +Y the ring runs counter-clockwise, so the top cap is (c, j, j+1).
    if (up > 0) indices.insert(indices.end(), {center, center + 1 + j, center + 2 + j});
    else indices.insert(indices.end(), {center, center + 2 + j, center + 1 + j});
  }
}

}  // namespace

Mesh cylinder(float radius, float half_height, const CylinderSettings& settings) {
  const std::uint32_t n = std::max(settings.resolution, 3u), m = std::max(settings.segments, 1u);
  Mesh mesh;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t k = 0; k <= m; ++k) {
    const float v = static_cast<float>(k) / static_cast<float>(m);
    const float y = half_height * (1 - 2 * v);
    for (std::uint32_t j = 0; j <= n; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(n);
      const Eigen::Vector3f d = around(2 * pi_f * u);
      mesh.positions.push_back(radius * d + Eigen::Vector3f(0, y, 0));
      mesh.normals.push_back(d);
      mesh.uvs.push_back({u, v});
    }
  }
  for (std::uint32_t k = 0; k < m; ++k) stitch(indices, k * (n + 1), (k + 1) * (n + 1), n);
  add_cap(mesh, indices, radius, half_height, 1, n);
  add_cap(mesh, indices, radius, -half_height, -1, n);
  mesh.indices = narrowest(std::move(indices), mesh.positions.size());
  (void)mesh.generate_tangents();
  return mesh;
}

Mesh capsule(float radius, float half_length, const CapsuleSettings& settings) {
  const std::uint32_t n = std::max(settings.longitudes, 3u);
  const std::uint32_t half_bands = std::max(settings.latitudes / 2, 1u);
  // The profile from the top pole down: hemisphere bands, the cylinder (rings + 1
  // bands), hemisphere bands. V is arc length over the whole profile's length.
  struct Row {
    float y, ring_radius, normal_y, arc;
  };
  std::vector<Row> rows;
  const float quarter = 0.5f * pi_f * radius;
  const float total = 2 * quarter + 2 * half_length;
  for (std::uint32_t k = 0; k <= half_bands; ++k) {
    const float theta = 0.5f * pi_f * static_cast<float>(k) / static_cast<float>(half_bands);  // from the pole
    rows.push_back({half_length + radius * std::cos(theta), radius * std::sin(theta), std::cos(theta), radius * theta});
  }
  for (std::uint32_t k = 1; k <= settings.rings + 1; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(settings.rings + 1);
    rows.push_back({half_length - 2 * half_length * f, radius, 0.0f, quarter + 2 * half_length * f});
  }
  for (std::uint32_t k = 1; k <= half_bands; ++k) {
    const float theta = 0.5f * pi_f * static_cast<float>(k) / static_cast<float>(half_bands);  // from the equator
    rows.push_back({-half_length - radius * std::sin(theta), radius * std::cos(theta), -std::sin(theta),
                    quarter + 2 * half_length + radius * theta});
  }
  Mesh mesh;
  for (const Row& row : rows)
    for (std::uint32_t j = 0; j <= n; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(n);
      const Eigen::Vector3f d = around(2 * pi_f * u);
      const float side = std::sqrt(std::max(0.0f, 1 - row.normal_y * row.normal_y));
      mesh.positions.push_back(row.ring_radius * d + Eigen::Vector3f(0, row.y, 0));
      mesh.normals.push_back(Eigen::Vector3f(side * d.x(), row.normal_y, side * d.z()));
      mesh.uvs.push_back({u, row.arc / total});
    }
  std::vector<std::uint32_t> indices;
  for (std::uint32_t k = 0; k + 1 < rows.size(); ++k) stitch(indices, k * (n + 1), (k + 1) * (n + 1), n);
  mesh.indices = narrowest(std::move(indices), mesh.positions.size());
  (void)mesh.generate_tangents();
  return mesh;
}

std::expected<Mesh, MeshError> icosphere(float radius, std::uint32_t subdivisions) {
  // Vertices after s splits: 10·(s + 1)² + 2.
  const std::uint64_t s1 = std::uint64_t{subdivisions} + 1;
  const std::uint64_t vertices = 10 * s1 * s1 + 2;
  if (vertices > 65535)
    return std::unexpected(MeshError{fmt::format(
        "an icosphere of {} subdivisions has {} vertices, more than 65535 (at most 79 subdivisions)", subdivisions,
        vertices)});
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Eigen::Vector3f> points{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                      {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : points) p.normalize();
  const std::vector<std::array<std::uint32_t, 3>> base{
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
      {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},   {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7},  {9, 8, 1}};
  // Each base face becomes a triangular grid of (s + 1) segments per edge; points on
  // shared edges are merged through a map keyed by the exact grid position.
  std::map<std::array<std::int64_t, 3>, std::uint32_t> seen;
  std::vector<Eigen::Vector3f> grid;  // unit directions of the vertices, in numbering order
  std::vector<std::uint32_t> indices;
  const auto seg = static_cast<std::int64_t>(s1);
  auto vertex = [&](const std::array<std::uint32_t, 3>& face, std::int64_t i, std::int64_t j) {
    // Barycentric (seg − i − j, i, j) over the face's corners, keyed in sorted corner order.
    const std::array<std::pair<std::uint32_t, std::int64_t>, 3> w{{{face[0], seg - i - j}, {face[1], i}, {face[2], j}}};
    // A grid point is named by its corners of non-zero weight with their weights,
    // sorted: the same on every face that shares it.
    std::array<std::int64_t, 3> key{};
    for (int c = 0; c < 3; ++c)
      key[c] = w[c].second == 0 ? -1 : static_cast<std::int64_t>(w[c].first) * (seg + 1) + w[c].second;
    std::sort(key.begin(), key.end());
    auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(seen.size()));
    if (fresh) {
      Eigen::Vector3f p = Eigen::Vector3f::Zero();
      for (const auto& [corner, weight] : w) p += static_cast<float>(weight) * points[corner];
      grid.push_back(p.normalized());
    }
    return it->second;
  };
  for (const auto& face : base)
    for (std::int64_t i = 0; i < seg; ++i)
      for (std::int64_t j = 0; i + j < seg; ++j) {
        const std::uint32_t a = vertex(face, i, j), b = vertex(face, i + 1, j), c = vertex(face, i, j + 1);
        indices.insert(indices.end(), {a, b, c});
        if (i + j + 1 < seg) {
          const std::uint32_t d = vertex(face, i + 1, j + 1);
          indices.insert(indices.end(), {b, d, c});
        }
      }
  Mesh mesh;
  for (const Eigen::Vector3f& n : grid) {
    mesh.positions.push_back(radius * n);
    mesh.normals.push_back(n);
    mesh.uvs.push_back({0.5f + std::atan2(n.x(), n.z()) / (2 * pi_f), std::acos(std::clamp(n.y(), -1.0f, 1.0f)) / pi_f});
  }
  mesh.indices = narrowest(std::move(indices), mesh.positions.size());
  return mesh;
}

}  // namespace app_framework::mesh
