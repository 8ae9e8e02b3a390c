#pragma once

// What a compile has to cook: one request per distinct (canonical mesh, effective
// scale, policy), and for every distinct way geoms use a mesh source the requests it
// needs, one per submesh.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_mesh_cooking/pipeline/error.hpp"
#include "tarvensim_mesh_cooking/pipeline/key.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"

namespace tarvensim_mesh_cooking::pipeline::request {

using velkora_scene_descriptor::mesh::MeshCollisionCookPolicy;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::hierarchy::Hierarchy;

/// The error for a mesh source whose scale has an infinite or NaN component.
error::MeshCookingError invalid_mesh_scale_error(std::string source_name, const Eigen::Vector3f& scale);

/// One distinct way collidable geoms use a mesh source.
struct MeshUsage {
  std::string source_name;
  /// As authored on the first geom of the usage.
  std::optional<Eigen::Vector3f> mesh_scale;
  bool is_sdf = false;
};

/// One unit of cooking work.
struct MeshCookRequest {
  /// The source of the usage that created the request; for messages only.
  std::string source_name;
  /// Source scale times geom scale; absent for none or exactly (1, 1, 1).
  std::optional<Eigen::Vector3f> scale;
  std::uint64_t canonical_id = 0;
  MeshCollisionCookPolicy policy = MeshCollisionCookPolicy::Default;
};

/// Requests with equal keys cook the same thing; the source name is not part of it.
using MeshCookRequestKey = std::tuple<key::MeshScaleKey, std::uint64_t, MeshCollisionCookPolicy>;

struct MeshCookRequests {
  /// In creation order.
  std::vector<MeshCookRequest> requests;
  /// Per usage (keyed by its own authored scale) the request index of every submesh of
  /// its source, in registration order.
  std::map<key::MeshUsageKey, std::vector<std::size_t>> usages;
};

/// A geom that needs cooking, with whether it is an SDF geom.
struct CollidableMeshGeom {
  const Geometry* geom = nullptr;
  bool is_sdf = false;
};

/// The world-level geoms in list order, then every body's links in pre-order with
/// their geoms in list order; only geoms with a non-zero collision mask whose shape is
/// `Mesh` or `Sdf`.
std::vector<CollidableMeshGeom> iter_collidable_mesh_geoms(const Hierarchy& hierarchy);

/// Groups the collidable geoms into usages and expands them into deduplicated
/// requests. Fails with `MeshPathNotSpecified` for a geom without a mesh name,
/// `NonFiniteMeshScale` (geom scale, then effective scale), `SourceNotRegistered` or
/// `IncompatibleDefaultPolicy` (a `Mesh` geom whose source defaults to `Sdf`).
std::expected<MeshCookRequests, error::MeshCookingError> collect_mesh_cook_requests(
    const std::map<std::string, key::MeshRegistration>& registrations, const Hierarchy& hierarchy);

/// Source scale and geom scale multiplied per axis when both are present, else the one
/// present; a result exactly (1, 1, 1) counts as absent.
std::optional<Eigen::Vector3f> effective_mesh_scale(const std::optional<Eigen::Vector3f>& source_scale,
                                                    const std::optional<Eigen::Vector3f>& geom_scale);

}  // namespace tarvensim_mesh_cooking::pipeline::request
