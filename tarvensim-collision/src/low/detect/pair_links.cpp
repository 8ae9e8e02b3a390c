#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/detect/collision_stage.hpp"

namespace tarvensim_collision::low::detect {

namespace {

using tarvensim_core::model::collider::BodyKind;

std::optional<std::uint64_t> inertial_parent(std::span<const std::optional<std::uint64_t>> inertial_parents,
                                             std::uint64_t link) {
  if (link >= inertial_parents.size()) {
    tarven_utils::fault(fmt::format("invalid link index {} ({})", link, inertial_parents.size()));
  }
  return inertial_parents[link];
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> pair_links(
    std::span<const std::optional<std::uint64_t>> inertial_parents, const tarvensim_core::model::collider::Collider& a,
    const tarvensim_core::model::collider::Collider& b) {
  const bool mocap_a = a.parent.kind == BodyKind::Mocap;
  const bool mocap_b = b.parent.kind == BodyKind::Mocap;
  if (mocap_a) {
    if (mocap_b || b.parent.index == 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{0, b.parent.index};
  }
  if (mocap_b) {
    if (a.parent.index == 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{a.parent.index, 0};
  }
  const std::uint64_t la = a.parent.index;
  const std::uint64_t lb = b.parent.index;
  if (la == lb) return std::nullopt;
  if (la != 0 && lb != 0 &&
      (inertial_parent(inertial_parents, lb) == la || inertial_parent(inertial_parents, la) == lb)) {
    return std::nullopt;
  }
  return std::pair{la, lb};
}

Eigen::Quaternionf axis_fix_rotation(std::uint64_t shape_axis) {
  const Eigen::Vector3f e = Eigen::Vector3f::Unit(static_cast<Eigen::Index>(shape_axis < 3 ? shape_axis : 1));
  const Eigen::Vector3f c(e.z(), 0.0f, -e.x());
  const float length_squared = c.squaredNorm();
  if (!(length_squared > 1.4210855e-14f) || shape_axis == 1) return Eigen::Quaternionf::Identity();
  const Eigen::Vector3f axis = c / std::sqrt(length_squared);
  const float half = std::acos(e.y()) / 2.0f;
  const Eigen::Vector3f v = axis * std::sin(half);
  return Eigen::Quaternionf(std::cos(half), v.x(), v.y(), v.z());
}

}  // namespace tarvensim_collision::low::detect
