#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_mesh_cooking::pipeline::key {

using velkora_scene_descriptor::mesh::MeshCollisionCookPolicy;
using velkora_scene_descriptor::mesh::MeshTransform;

/// Decides when two scales cook the same thing: `Unit` for no scale or exactly
/// (1, 1, 1), otherwise the bit patterns of x + 0.0, y + 0.0, z + 0.0 (so −0.0 and
/// +0.0 give the same key).
struct MeshScaleKey {
  enum class Kind : std::uint8_t { Unit, Scaled };
  Kind kind = Kind::Unit;
  /// Zero for `Unit`.
  std::array<std::uint32_t, 3> bits{};

  friend auto operator<=>(const MeshScaleKey&, const MeshScaleKey&) = default;
};

/// A scale with an infinite or NaN component, which has no key.
struct NonFiniteScale {
  Eigen::Vector3f scale;
};

std::expected<MeshScaleKey, NonFiniteScale> mesh_scale_key(const std::optional<Eigen::Vector3f>& scale);

/// Geoms with equal keys share one cooked usage.
struct MeshUsageKey {
  MeshScaleKey scale;
  /// The name of the mesh asset the geom names.
  std::string mesh;
  /// The geom's shape is `Sdf` (otherwise `Mesh`).
  bool is_sdf = false;

  friend auto operator<=>(const MeshUsageKey&, const MeshUsageKey&) = default;
};

struct MeshSourceInfo {
  /// Canonical mesh ids of the source's submeshes, in registration order, no duplicates.
  std::vector<std::uint64_t> submesh_ids;
  MeshTransform transform;
};

/// What the builder keeps per mesh source name: its info and default cooking policy.
using MeshRegistration = std::pair<MeshSourceInfo, MeshCollisionCookPolicy>;

}  // namespace tarvensim_mesh_cooking::pipeline::key
