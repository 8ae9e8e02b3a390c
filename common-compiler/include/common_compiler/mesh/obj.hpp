#pragma once

// One OBJ model (an object or group of an OBJ file) with positions, normals and texture
// coordinates sharing one index list, and its conversion into a mesh.

#include "common_compiler/error.hpp"

#include <velkora_scene_descriptor/mesh.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace common_compiler::mesh {

struct ObjModel {
  std::string name;
  /// Three components per vertex.
  std::vector<float> positions;
  /// Three components per vertex, or empty.
  std::vector<float> normals;
  /// Two components per vertex, or empty.
  std::vector<float> texcoords;
  /// Three vertex indices per triangle.
  std::vector<std::uint32_t> indices;
};

/// The models of an OBJ file in file order: faces triangulated, points and lines ignored,
/// `mtllib` not followed, and each model given one index list (a corner that differs from
/// another in any attribute is its own vertex). A model without an object or group name is
/// named "unnamed_object". An attribute that only some corners of a model have is dropped
/// for that model. UTF-16 text, a syntax error, a face of more than 64 corners, a face index
/// that is no whole number ("OBJ line {n}: face index `{}` is not a whole number") or past 32
/// bits ("OBJ line {n}: face index `{}` does not fit 32 bits"), a face corner referring past the
/// file's positions, normals or texture coordinates, or then a coordinate that is not a
/// finite 32-bit float written in decimal ("OBJ line {n}: coordinate `nan` is not a finite
/// 32-bit number") is a `Parse` error. Quoted words are cut to 40 characters and escaped
/// where they are not UTF-8. A UTF-8 byte-order mark is skipped.
std::expected<std::vector<ObjModel>, error::LoadError> read_obj_models(std::string_view bytes);

/// Positions, triangles, normals and texture coordinates with V flipped ((u, v) ↦ (u, 1 − v));
/// an empty normal or texture-coordinate list gives none. The mesh is named `name`.
velkora_scene_descriptor::mesh::MeshData obj_model_to_mesh(const ObjModel& model, std::string name);

}  // namespace common_compiler::mesh
