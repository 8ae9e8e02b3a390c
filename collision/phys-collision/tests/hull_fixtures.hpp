#pragma once

// Meshes shared by the hull tests.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <Eigen/Core>

namespace phys_collision::test {

struct Mesh {
  std::vector<Eigen::Vector3f> vertices;
  std::vector<std::uint32_t> indices;
};

/// Cube with vertices at ±0.5, two triangles per side, triangles given in mixed
/// windings. The +x side is triangles 4 ((0.5,−.5,−.5), (0.5,.5,−.5), (0.5,.5,.5): the
/// half with y > z) and 9 ((0.5,−.5,−.5), (0.5,.5,.5), (0.5,−.5,.5): the half with y < z).
inline Mesh unit_cube() {
  Mesh m;
  // Vertex k has x = bit 0, y = bit 1, z = bit 2 (0 → −0.5, 1 → +0.5).
  for (std::uint32_t k = 0; k < 8; ++k) {
    m.vertices.emplace_back((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
  }
  m.indices = {
      0, 2, 6,  // 0: −x
      0, 6, 4,  // 1: −x
      0, 1, 5,  // 2: −y
      0, 5, 4,  // 3: −y
      1, 3, 7,  // 4: +x, y > z
      2, 3, 7,  // 5: +y
      2, 7, 6,  // 6: +y
      0, 1, 3,  // 7: −z
      0, 3, 2,  // 8: −z
      1, 7, 5,  // 9: +x, y < z
      4, 5, 7,  // 10: +z
      4, 7, 6,  // 11: +z
  };
  return m;
}

/// Tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1); triangles 1 and 3 wound inwards.
inline Mesh tetrahedron() {
  return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 3, 1, 0, 3, 2, 1, 3, 2}};
}

/// `count` random points on a unit sphere.
inline std::vector<Eigen::Vector3f> random_sphere_points(std::mt19937& random, std::size_t count) {
  std::normal_distribution<float> normal;
  std::vector<Eigen::Vector3f> points;
  for (std::size_t k = 0; k < count; ++k)
    points.push_back(Eigen::Vector3f(normal(random), normal(random), normal(random)).normalized());
  return points;
}

}  // namespace phys_collision::test
