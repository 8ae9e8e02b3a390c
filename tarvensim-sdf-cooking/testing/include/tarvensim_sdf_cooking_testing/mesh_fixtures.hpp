#pragma once

// Closed test meshes built from unit voxels: every face between a filled and an empty
// cell becomes two triangles, so the surface is watertight and "inside" is simply
// "in a filled voxel".

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_sdf_cooking/bvh/triangle_data.hpp"

namespace tarvensim_sdf_cooking::test {

using bvh::Triangle;

/// Filled cells of an n × n × n grid of cells of size `cell` starting at `origin`.
struct VoxelShape {
  int n;
  float cell;
  Eigen::Vector3f origin;
  std::vector<bool> filled;  // index (x · n + y) · n + z

  bool at(int x, int y, int z) const {
    if (x < 0 || y < 0 || z < 0 || x >= n || y >= n || z >= n) return false;
    return filled[static_cast<std::size_t>((x * n + y) * n + z)];
  }
  bool contains(const Eigen::Vector3f& p) const {
    const Eigen::Vector3f g = (p - origin) / cell;
    return at(static_cast<int>(std::floor(g.x())), static_cast<int>(std::floor(g.y())),
              static_cast<int>(std::floor(g.z())));
  }

  /// The boundary faces, two triangles each; `flip` reverses the winding.
  std::vector<Triangle> surface(bool flip = false) const {
    std::vector<Triangle> out;
    for (int x = 0; x < n; ++x) {
      for (int y = 0; y < n; ++y) {
        for (int z = 0; z < n; ++z) {
          if (!at(x, y, z)) continue;
          for (int axis = 0; axis < 3; ++axis) {
            for (const int side : {0, 1}) {
              std::array<int, 3> nb{x, y, z};
              nb[axis] += side == 1 ? 1 : -1;
              if (at(nb[0], nb[1], nb[2])) continue;
              add_face({x, y, z}, axis, side, flip, out);
            }
          }
        }
      }
    }
    return out;
  }

private:
  void add_face(std::array<int, 3> c, int axis, int side, bool flip, std::vector<Triangle>& out) const {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    auto corner = [&](int du, int dv) {
      std::array<int, 3> g = c;
      g[axis] += side;
      g[u] += du;
      g[v] += dv;
      return Eigen::Vector3f(origin + cell * Eigen::Vector3f(static_cast<float>(g[0]), static_cast<float>(g[1]),
                                                             static_cast<float>(g[2])));
    };
    const Eigen::Vector3f p00 = corner(0, 0), p10 = corner(1, 0), p11 = corner(1, 1), p01 = corner(0, 1);
    const bool reverse = (side == 0) != flip;
    if (reverse) {
      out.push_back({p00, p11, p10});
      out.push_back({p00, p01, p11});
    } else {
      out.push_back({p00, p10, p11});
      out.push_back({p00, p11, p01});
    }
  }
};

/// The unit cube [0, 1]³ as 12 triangles.
inline std::vector<Triangle> unit_cube(bool flip = false) {
  return VoxelShape{1, 1.0f, Eigen::Vector3f::Zero(), {true}}.surface(flip);
}

/// A square bowl of 0.1 voxels: a 0.8 × 0.8 floor one voxel thick and walls one voxel
/// thick rising 0.4 above it, around a 0.6 × 0.6 cavity; the outside spans [0, 0.8]²
/// × [0, 0.5] from `origin`.
inline VoxelShape voxel_bowl(const Eigen::Vector3f& origin = Eigen::Vector3f::Zero()) {
  constexpr int n = 8;
  VoxelShape bowl{n, 0.1f, origin, std::vector<bool>(n * n * n, false)};
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      const bool wall = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      for (int z = 0; z <= 4; ++z) bowl.filled[static_cast<std::size_t>((x * n + y) * n + z)] = z == 0 || wall;
    }
  }
  return bowl;
}

}  // namespace tarvensim_sdf_cooking::test
