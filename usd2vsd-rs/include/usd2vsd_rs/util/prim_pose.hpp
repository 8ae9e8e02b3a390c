#pragma once

// Poses of prims for placing links and geometry, from their world matrices.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "usd2vsd_rs/graph/ordered_set.hpp"
#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs::util {

/// Applied to a point p: rotation ⊗ (scale ⊙ p) + translation.
struct PrimPose {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  /// A mirror shows as a negative x scale.
  Eigen::Vector3f scale = Eigen::Vector3f::Ones();
};

/// The prim's world pose in single precision, its rotation normalised there. A matrix that
/// does not decompose is "failed to decompose world transform for {}: {}" with the reason.
std::expected<PrimPose, velkora_usd_scene::MessageError> world_transform(const velkora_usd_scene::UsdStage& stage,
                                                                        std::string_view prim_path);

/// The prim's pose in the unscaled frame of `parent_path` (its world pose without one); the
/// scale is the prim's world scale.
std::expected<PrimPose, velkora_usd_scene::MessageError> relative_transform(
    const velkora_usd_scene::UsdStage& stage, std::string_view prim_path,
    std::optional<std::string_view> parent_path);

/// The stored path of the prim itself or of its nearest ancestor that is a rigid body; none
/// up to "/".
std::optional<std::string_view> nearest_rigid_ancestor(std::string_view prim_path,
                                                       const graph::OrderedSet<std::string_view>& rigid_bodies);

}  // namespace usd2vsd_rs::util
