/*
 * Converts canonical meshes and height fields into renderable meshes. A canonical mesh may be
 * simplified first, and then gets normals and, where needed, tangents if it brings none. A height
 * field becomes an indexed grid, which is then split so that each triangle has its own corners and
 * a flat normal. Broken input data ends in a fault, while missing triangles and a failed
 * simplification come back as errors.
 */
#include "tarvenapp/loader/render_mesh.hpp"

#include <string>
#include <utility>
#include <variant>

#include <fmt/core.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/hfield/grid.hpp"
#include "tarvensim_core/model/hfield/triangles_iter.hpp"
#include "tarvensim_mesh_cooking/toolkit/meshopt.hpp"

namespace tarvenapp::loader {

namespace {

using app_framework::mesh::Mesh;
using io::render::RenderAssetsError;
using velkora_scene_descriptor::mesh::MeshData;

// Copies the canonical mesh into the form the simplifier takes, so the canonical mesh itself stays
// unchanged.
MeshData mesh_data(const tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh& mesh) {
  MeshData data;
  data.name = mesh.name;
  data.vertices = mesh.vertices;
  data.triangles = mesh.triangles;
  data.texcoord = mesh.texcoord;
  data.normal = mesh.normal;
  data.tangents = mesh.tangents;
  return data;
}

// An absent triangle list and an empty one count the same.
bool has_triangles(const MeshData& data) { return data.triangles && !data.triangles->empty(); }

}  // namespace

// Sums the face vectors around each vertex and then normalises. The cross product is as long as
// twice the triangle's area, so large faces weigh more: legs of 1 and 1 add length 1, legs of 2
// and 2 add length 4.
std::vector<Eigen::Vector3f> area_weighted_normals(const std::vector<Eigen::Vector3f>& positions,
                                                   const std::vector<Eigen::Matrix<std::uint32_t, 3, 1>>& triangles) {
  std::vector<Eigen::Vector3f> normals(positions.size(), Eigen::Vector3f::Zero());
  for (const auto& t : triangles) {
    const Eigen::Vector3f face =
        (positions.at(t[1]) - positions.at(t[0])).cross(positions.at(t[2]) - positions.at(t[0]));
    // The at() calls above have already checked these indices, and normals has the same size as
    // positions.
    for (int corner = 0; corner < 3; ++corner) normals[t[corner]] += face;
  }
  for (Eigen::Vector3f& n : normals) {
    const float length = n.norm();
    // A vertex that no triangle uses, or whose faces cancel out, has length 0; it gets the z axis
    // instead of a division by zero.
    n = length > 0.0f ? Eigen::Vector3f(n / length) : Eigen::Vector3f::UnitZ();
  }
  return normals;
}

std::expected<Mesh, RenderAssetsError> convert_canonical_mesh(
    const tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh& canonical, bool simplify, bool needs_tangents) {
  MeshData data = mesh_data(canonical);
  if (!has_triangles(data)) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::MissingTriangles, {}});
  if (simplify) {
    auto simplified = tarvensim_mesh_cooking::toolkit::meshopt::simplify(data);
    if (!simplified) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::Simplify, simplified.error()});
    data = std::move(*simplified);
    // Simplification can remove triangles, so the check is repeated before the list is
    // dereferenced below.
    if (!has_triangles(data)) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::MissingTriangles, {}});
  }

  Mesh mesh;
  mesh.positions = data.vertices;
  std::vector<std::uint32_t> indices;
  indices.reserve(data.triangles->size() * 3);
  for (const auto& t : *data.triangles) indices.insert(indices.end(), {t[0], t[1], t[2]});
  mesh.indices = std::move(indices);
  if (data.texcoord) mesh.uvs = *data.texcoord;
  // Computed normals use the data after simplification, so they match the vertices and triangles
  // that are drawn.
  mesh.normals = data.normal ? *data.normal : area_weighted_normals(data.vertices, *data.triangles);
  // The mesh is checked before tangents are generated from it.
  if (auto valid = mesh.validate(); !valid) {
    tarven_utils::fault(fmt::format("canonical mesh {} is malformed: {}", tarven_utils::text::debug(data.name),
                                    valid.error().message()));
  }
  if (data.tangents) {
    mesh.tangents = *data.tangents;
  } else if (needs_tangents) {
    // A failure here is only logged: the mesh is still returned, just without generated tangents.
    if (auto generated = mesh.generate_tangents(); !generated) {
      TARVEN_LOG_WARN("tarvenapp::loader",
                      "vsd mesh {} tangent generating failed : {}, normal map may not work correctly.",
                      tarven_utils::text::debug(data.name), generated.error().message());
    }
  }
  return mesh;
}

Mesh hfield_grid(const tarvensim_core::model::hfield::HField& field) {
  // The loop below indexes heights by row and column, so the count must match exactly.
  if (field.heights.size() != field.nrow * field.ncol) {
    tarven_utils::fault(fmt::format("height field {} has {} heights for {} rows of {} columns",
                                    tarven_utils::text::debug(field.name.value_or("")), field.heights.size(),
                                    field.nrow, field.ncol));
  }
  const tarvensim_core::model::hfield::HFieldGrid grid = tarvensim_core::model::hfield::sample_grid(field);
  const float dx = grid.spacing_x;
  const float dy = grid.spacing_y;
  const float half_x = grid.half_x;
  const float half_y = grid.half_y;
  Mesh mesh;
  mesh.positions.reserve(field.heights.size());
  mesh.uvs.reserve(field.heights.size());
  for (std::uint64_t row = 0; row < field.nrow; ++row) {
    for (std::uint64_t col = 0; col < field.ncol; ++col) {
      const float x = static_cast<float>(col);
      const float y = static_cast<float>(row);
      // Heights lie row by row: with 4 columns, row 2 and column 1 read index 9. Subtracting the
      // half sizes moves the grid's origin from its corner to its middle.
      mesh.positions.emplace_back(dx * x - half_x, dy * y - half_y, field.heights[row * field.ncol + col]);
      // Texture coordinates start at the corner and grow by 1 for every 2 units of length; spacing
      // 0.5 at column 3 gives 0.75.
      mesh.uvs.emplace_back(dx * x / 2.0f, dy * y / 2.0f);
    }
  }
  std::vector<std::uint32_t> indices;
  tarvensim_core::model::hfield::TrianglesIter corners(field.ncol, field.nrow);
  while (std::optional<std::uint64_t> corner = corners.next()) indices.push_back(static_cast<std::uint32_t>(*corner));
  mesh.indices = std::move(indices);
  return mesh;
}

// Gives every triangle corner its own vertex, since a shared vertex could hold only one normal. A
// square of 4 vertices and 6 indices becomes 6 vertices without indices.
Mesh unshared_with_flat_normals(const Mesh& indexed) {
  Mesh mesh;
  mesh.topology = indexed.topology;
  const auto corners = [&](const auto& indices) {
    for (const auto index : indices) {
      mesh.positions.push_back(indexed.positions.at(index));
      if (!indexed.uvs.empty()) mesh.uvs.push_back(indexed.uvs.at(index));
    }
  };
  // The index list is a variant, so the visit runs the same copy for whichever type it holds.
  if (indexed.indices) std::visit(corners, *indexed.indices);
  mesh.compute_flat_normals();
  return mesh;
}

Mesh hfield_mesh(const tarvensim_core::model::hfield::HField& field) {
  return unshared_with_flat_normals(hfield_grid(field));
}

}  // namespace tarvenapp::loader
