/*
 * Loads fixture files as byte strings and turns the Eigen arrays of a mesh into vectors of
 * std::array, which compare directly with brace-written expected values. The mesh helpers all go
 * through as_arrays, which copies component by component.
 */
#pragma once

// Reading the mesh fixtures under testdata/meshes and comparing mesh arrays.

#include <velkora_scene_descriptor/mesh.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mesh_fixtures {

inline std::filesystem::path mesh_dir() {
  // The fallback is relative, so without the variable the result depends on the working directory
  // at the time of use.
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root != nullptr ? root : "../testdata") / "meshes";
}

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT does not stop the test: a file that cannot be opened is recorded as a failure and read
  // as an empty string.
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string fixture(const std::string& name) { return read_bytes(mesh_dir() / name); }

using V2 = std::vector<std::array<float, 2>>;
using V3 = std::vector<std::array<float, 3>>;
using U3 = std::vector<std::array<std::uint32_t, 3>>;

template <class Vec, std::size_t N>
std::vector<std::array<typename Vec::Scalar, N>> as_arrays(const std::vector<Vec>& values) {
  std::vector<std::array<typename Vec::Scalar, N>> out;
  for (const Vec& v : values) {
    std::array<typename Vec::Scalar, N> a{};
    for (std::size_t k = 0; k < N; ++k) a[k] = v[static_cast<Eigen::Index>(k)];
    out.push_back(a);
  }
  return out;
}

inline V3 vertices(const velkora_scene_descriptor::mesh::MeshData& m) { return as_arrays<Eigen::Vector3f, 3>(m.vertices); }
inline U3 triangles(const velkora_scene_descriptor::mesh::MeshData& m) {
  // A missing triangle array looks the same as an empty one here, whereas normals and texcoords
  // return nullopt when absent, which equals no array.
  return m.triangles ? as_arrays<velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u, 3>(*m.triangles) : U3{};
}
inline std::optional<V3> normals(const velkora_scene_descriptor::mesh::MeshData& m) {
  if (!m.normal) return std::nullopt;
  return as_arrays<Eigen::Vector3f, 3>(*m.normal);
}
inline std::optional<V2> texcoords(const velkora_scene_descriptor::mesh::MeshData& m) {
  if (!m.texcoord) return std::nullopt;
  return as_arrays<Eigen::Vector2f, 2>(*m.texcoord);
}

}  // namespace mesh_fixtures
