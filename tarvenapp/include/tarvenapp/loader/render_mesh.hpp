#pragma once

// Meshes of the model made drawable: a canonical mesh of the mesh set (optionally
// simplified first) and the surface of a height field.

#include <expected>
#include <vector>

#include <Eigen/Core>

#include "app_framework/mesh/mesh.hpp"
#include "tarvenapp/io/render/render_assets_error.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_mesh_cooking/toolkit/canonical_mesh.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvenapp::loader {

/// Per-vertex normals n_v = normalise(Σ (b − a) × (c − a)) over the triangles (a, b, c) at
/// v: each face counts with twice its area. A vertex whose faces cancel or have no area
/// gets +Z, so no shader normalises a zero vector.
std::vector<Eigen::Vector3f> area_weighted_normals(const std::vector<Eigen::Vector3f>& positions,
                                                   const std::vector<Eigen::Matrix<std::uint32_t, 3, 1>>& triangles);

/// A triangle list with 32-bit indices from the mesh: positions, its UVs, its normals (else
/// area-weighted ones) and its tangents, else generated when `needs_tangents` (a failure
/// is logged and leaves the mesh without tangents). With `simplify` the mesh optimiser's
/// copy is converted instead. No triangles, before or after simplification, is
/// `MissingTriangles`.
std::expected<app_framework::mesh::Mesh, io::render::RenderAssetsError> convert_canonical_mesh(
    const tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh& mesh, bool simplify, bool needs_tangents);

/// The height field's grid, centred on the origin in X and Y with heights along +Z, one
/// vertex per sample in row-major order:
///   p(r, c) = (dx·c − dx·(ncol − 1)/2, dy·r − dy·(nrow − 1)/2, h[r·ncol + c]),
///   uv(r, c) = (dx·c / 2, dy·r / 2), (dx, dy) the field's sample spacing
/// 2·size/(n − 1) (`sample_grid`), indexed cell by cell as the height-field triangles
/// run; no normals. A field whose heights do not fill its grid faults.
app_framework::mesh::Mesh hfield_grid(const tarvensim_core::model::hfield::HField& field);

/// The indexed triangle list split into one vertex per corner, with flat normals.
app_framework::mesh::Mesh unshared_with_flat_normals(const app_framework::mesh::Mesh& indexed);

/// The drawn surface: the grid, split, with flat normals and without tangents.
app_framework::mesh::Mesh hfield_mesh(const tarvensim_core::model::hfield::HField& field);

}  // namespace tarvenapp::loader
