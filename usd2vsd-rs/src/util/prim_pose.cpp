/*
 * Reads prim poses from a stage as float rotation, translation and scale, and finds the closest
 * rigid body at or above a path. relative_transform calls world_transform for both prims and
 * expresses the child in the parent's rotated frame.
 */
#include "usd2vsd_rs/util/prim_pose.hpp"

#include <fmt/format.h>

namespace usd2vsd_rs::util {

using velkora_usd_scene::MessageError;

std::expected<PrimPose, MessageError> world_transform(const velkora_usd_scene::UsdStage& stage,
                                                      std::string_view prim_path) {
  auto matrix = stage.world_transform(prim_path);
  if (!matrix) return std::unexpected(matrix.error());
  auto parts = matrix->decompose();
  if (!parts)
    return std::unexpected(MessageError{
        fmt::format("failed to decompose world transform for {}: {}", prim_path, parts.error().message())});
  const auto& q = parts->rotation_wxyz;
  Eigen::Quaternionf rotation(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                              static_cast<float>(q[3]));
  // Narrowing can leave the length slightly off 1, and relative_transform uses the conjugate as
  // the inverse, which holds only for unit quaternions.
  rotation.coeffs() /= rotation.coeffs().norm();
  return PrimPose{rotation, parts->translation.cast<float>(), parts->scale.cast<float>()};
}

std::expected<PrimPose, MessageError> relative_transform(const velkora_usd_scene::UsdStage& stage,
                                                         std::string_view prim_path,
                                                         std::optional<std::string_view> parent_path) {
  auto child = world_transform(stage, prim_path);
  if (!child || !parent_path) return child;
  auto parent = world_transform(stage, *parent_path);
  if (!parent) return std::unexpected(parent.error());
  // q_p* ⊗ q_c, and q_p* turning (t_c − t_p) as v + w·t + u × t with t = 2 (u × v).
  Eigen::Quaternionf inverse = parent->rotation.conjugate();
  // For a parent at (1, 0, 0) turned 90° about z and a child at (1, 2, 0), v is (0, 2, 0), w·t is
  // (2, 0, 0) and u × t is (0, -2, 0), which gives (2, 0, 0).
  Eigen::Vector3f v = child->translation - parent->translation;
  Eigen::Vector3f u = inverse.vec();
  Eigen::Vector3f t = 2.0f * u.cross(v);
  // The scale is the child's world scale; the parent's scale enters neither it nor the offset.
  return PrimPose{inverse * child->rotation, v + inverse.w() * t + u.cross(t), child->scale};
}

std::optional<std::string_view> nearest_rigid_ancestor(std::string_view prim_path,
                                                       const graph::OrderedSet<std::string_view>& rigid_bodies) {
  std::string_view path = prim_path;
  while (true) {
    // The first look is at the prim itself, so a rigid prim finds itself. The view returned is the
    // set's own, not a piece of prim_path.
    if (const std::string_view* stored = rigid_bodies.find(path)) return *stored;
    if (path.size() <= 1) return std::nullopt;
    auto cut = path.rfind('/');
    if (cut == std::string_view::npos) return std::nullopt;
    // "/a/b" shortens to "/a" and then to "/", where a cut at 0 keeps the slash; the size check
    // above ends the walk there.
    path = path.substr(0, cut == 0 ? 1 : cut);
  }
}

}  // namespace usd2vsd_rs::util
