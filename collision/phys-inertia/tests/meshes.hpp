#pragma once

// Closed triangle meshes with known mass properties, wound counter-clockwise seen
// from outside.

#include <vector>

#include <Eigen/Geometry>

#include "phys_inertia/mass_properties.hpp"

namespace inertia_test {

using phys_inertia::Triangle;

/// A box of the given full edge lengths, turned by `rotation` about its centre and
/// centred at `center`: two triangles per face.
inline std::vector<Triangle> box(const Eigen::Vector3f& size, const Eigen::Vector3f& center,
                                 const Eigen::Quaternionf& rotation = Eigen::Quaternionf::Identity()) {
  std::vector<Triangle> out;
  const Eigen::Vector3f half = size / 2;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float side : {-1.0f, 1.0f}) {
      // Corners in (u, v) order (−,−), (+,−), (+,+), (−,+) turn about e_u × e_v = e_axis.
      Eigen::Vector3f quad[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        Eigen::Vector3f p;
        p[axis] = side * half[axis];
        p[u] = su[k] * half[u];
        p[v] = sv[k] * half[v];
        quad[k] = rotation * p + center;
      }
      if (side > 0) {
        out.push_back({quad[0], quad[1], quad[2]});
        out.push_back({quad[0], quad[2], quad[3]});
      } else {
        out.push_back({quad[0], quad[2], quad[1]});
        out.push_back({quad[0], quad[3], quad[2]});
      }
    }
  }
  return out;
}

/// The corner tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1).
inline std::vector<Triangle> corner_tetrahedron() {
  const Eigen::Vector3f o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  return {{o, y, x}, {o, x, z}, {o, z, y}, {x, y, z}};
}

inline std::vector<Triangle> reversed(std::vector<Triangle> triangles) {
  for (Triangle& t : triangles) std::swap(t[1], t[2]);
  return triangles;
}

}  // namespace inertia_test
