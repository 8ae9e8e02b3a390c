/*
 * Collects the failures of the mesh cooking pipeline as small structs and joins them in one
 * variant, so that operations can share a single error type. The variant's constructors are
 * inherited, so a bare struct converts straight into the error.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <Eigen/Core>

#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"

namespace tarvensim_mesh_cooking::pipeline::error {

using velkora_scene_descriptor::mesh::MeshCollisionCookPolicy;
using velkora_scene_descriptor::multibody::geom::ShapeType;

struct SourceNotRegistered {
  std::string source_name;
};
struct ConflictingSourceConfig {
  std::string source_name;
};
struct CanonicalizeFailed {
  std::string source_name;
  std::string submesh;
  std::string message;
};
struct InvalidCookedConvexHulls {
  std::uint64_t mesh_id = 0;
  std::string message;
};
// Raised for a geom's own scale or for its product with the source scale. Two finite factors can
// still fail: 1e30 times 1e30 on one axis overflows single precision to infinity.
struct NonFiniteMeshScale {
  std::string source_name;
  Eigen::Vector3f scale = Eigen::Vector3f::Zero();
};
struct IncompatibleDefaultPolicy {
  ShapeType shape = ShapeType::Mesh;
  std::string source_name;
  MeshCollisionCookPolicy policy = MeshCollisionCookPolicy::Default;
};
// Needs both attempts to fail, the hull and then its padded box.
struct SingleConvexFallbackFailed {
  std::string mesh;
  std::string message;
};
struct SdfOctreeFailed {
  std::string mesh;
  std::string message;
};
/// A collidable `Mesh` or `Sdf` geom that names no mesh asset.
struct MeshPathNotSpecified {};

/// The error of every mesh cooking pipeline operation. Names print quoted and escaped.
struct MeshCookingError
    : std::variant<SourceNotRegistered, ConflictingSourceConfig, CanonicalizeFailed, InvalidCookedConvexHulls,
                   NonFiniteMeshScale, IncompatibleDefaultPolicy, SingleConvexFallbackFailed, SdfOctreeFailed,
                   MeshPathNotSpecified> {
  using variant::variant;
  std::string message() const;
};

}  // namespace tarvensim_mesh_cooking::pipeline::error
