#pragma once

// Closed test meshes built from unit voxels, and the decomposition call with small search settings.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "coacd/coacd.h"

namespace coacd_testing {

struct TestMesh {
  std::vector<double> vertices;  // three per vertex
  std::vector<int> triangles;    // three per triangle
};

/// The closed surface of a union of unit cubes (cells given by integer corners): every cube
/// face not shared with another cube becomes two outward triangles on shared lattice points.
inline TestMesh voxel_mesh(const std::vector<std::array<int, 3>>& cells) {
  TestMesh mesh;
  std::map<std::array<int, 3>, int> index;
  const auto vertex = [&](std::array<int, 3> p) {
    auto [it, inserted] = index.try_emplace(p, static_cast<int>(index.size()));
    if (inserted) {
      for (int c : p) mesh.vertices.push_back(c);
    }
    return it->second;
  };
  const auto filled = [&](std::array<int, 3> c) {
    for (const auto& cell : cells) {
      if (cell == c) return true;
    }
    return false;
  };
  for (const auto& cell : cells) {
    for (int axis = 0; axis < 3; ++axis) {
      for (int dir : {-1, 1}) {
        std::array<int, 3> next = cell;
        next[axis] += dir;
        if (filled(next)) continue;
        // Face corners counter-clockwise seen from outside.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        std::array<int, 3> base = cell;
        if (dir > 0) base[axis] += 1;
        std::array<std::array<int, 3>, 4> q{base, base, base, base};
        q[1][u] += 1;
        q[2][u] += 1;
        q[2][v] += 1;
        q[3][v] += 1;
        std::array<int, 4> id{vertex(q[0]), vertex(q[1]), vertex(q[2]), vertex(q[3])};
        if (dir < 0) std::swap(id[1], id[3]);
        mesh.triangles.insert(mesh.triangles.end(), {id[0], id[1], id[2], id[0], id[2], id[3]});
      }
    }
  }
  return mesh;
}

inline TestMesh l_shape() { return voxel_mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}}); }

inline TestMesh u_shape() {
  return voxel_mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0}, {2, 1, 0}, {2, 2, 0}});
}

/// A square ring of eight cubes around an empty centre: a torus-like solid.
inline TestMesh ring() {
  return voxel_mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}});
}

inline TestMesh bar() { return voxel_mesh({{0, 0, 0}, {1, 0, 0}}); }

/// A UV sphere of `rings` × `segments` quads: convex, with many vertices.
inline TestMesh sphere(int rings, int segments) {
  TestMesh mesh;
  mesh.vertices = {0.0, 0.0, 1.0};
  for (int r = 1; r < rings; ++r) {
    const double theta = M_PI * r / rings;
    for (int s = 0; s < segments; ++s) {
      const double phi = 2.0 * M_PI * s / segments;
      mesh.vertices.insert(mesh.vertices.end(),
                           {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  mesh.vertices.insert(mesh.vertices.end(), {0.0, 0.0, -1.0});
  const int south = 1 + (rings - 1) * segments;
  const auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int s = 0; s < segments; ++s) mesh.triangles.insert(mesh.triangles.end(), {0, at(1, s), at(1, s + 1)});
  for (int r = 1; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      mesh.triangles.insert(mesh.triangles.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1)});
      mesh.triangles.insert(mesh.triangles.end(), {at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  }
  for (int s = 0; s < segments; ++s) {
    mesh.triangles.insert(mesh.triangles.end(), {south, at(rings - 1, s + 1), at(rings - 1, s)});
  }
  return mesh;
}

/// A torus of `n` × `m` quads around the z axis, radii `major` and `minor`.
inline TestMesh torus(int n, int m, double major, double minor) {
  TestMesh mesh;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      const double u = 2.0 * M_PI * i / n;
      const double v = 2.0 * M_PI * j / m;
      const double rim = major + minor * std::cos(v);
      mesh.vertices.insert(mesh.vertices.end(), {rim * std::cos(u), rim * std::sin(u), minor * std::sin(v)});
    }
  }
  const auto at = [&](int i, int j) { return (i % n) * m + (j % m); };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      mesh.triangles.insert(mesh.triangles.end(),
                            {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

inline TestMesh coarse_torus() { return torus(16, 8, 1.0, 0.3); }

/// The arguments of CoACD_run, small search settings by default.
struct Settings {
  double threshold = 0.05;
  int max_convex_hull = -1;
  int preprocess_mode = preprocess_off;
  int prep_resolution = 30;
  int sample_resolution = 400;
  int mcts_nodes = 12;
  int mcts_iteration = 3;
  int mcts_max_depth = 2;
  bool pca = false;
  bool merge = false;
  bool decimate = false;
  int max_ch_vertex = 256;
  bool extrude = false;
  double extrude_margin = 0.01;
  int apx_mode = apx_ch;
  unsigned int seed = 0;
  bool real_metric = false;
};

struct Hull {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<int, 3>> triangles;
};

/// Runs the decomposition and copies the parts out (the array is freed).
inline std::vector<Hull> run(const TestMesh& mesh, const Settings& s) {
  CoACD_Mesh input{const_cast<double*>(mesh.vertices.data()), mesh.vertices.size() / 3,
                   const_cast<int*>(mesh.triangles.data()), mesh.triangles.size() / 3};
  CoACD_MeshArray array =
      CoACD_run(&input, s.threshold, s.max_convex_hull, s.preprocess_mode, s.prep_resolution, s.sample_resolution,
                s.mcts_nodes, s.mcts_iteration, s.mcts_max_depth, s.pca, s.merge, s.decimate, s.max_ch_vertex,
                s.extrude, s.extrude_margin, s.apx_mode, s.seed, s.real_metric);
  std::vector<Hull> hulls;
  for (std::uint64_t m = 0; m < array.meshes_count; ++m) {
    const CoACD_Mesh& part = array.meshes_ptr[m];
    Hull hull;
    for (std::uint64_t i = 0; i < part.vertices_count; ++i) {
      hull.vertices.push_back({part.vertices_ptr[3 * i], part.vertices_ptr[3 * i + 1], part.vertices_ptr[3 * i + 2]});
    }
    for (std::uint64_t i = 0; i < part.triangles_count; ++i) {
      hull.triangles.push_back(
          {part.triangles_ptr[3 * i], part.triangles_ptr[3 * i + 1], part.triangles_ptr[3 * i + 2]});
    }
    hulls.push_back(std::move(hull));
  }
  CoACD_freeMeshArray(array);
  return hulls;
}

}  // namespace coacd_testing
