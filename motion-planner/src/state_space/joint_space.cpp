#include "motion_planner/state_space/joint_space.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/model/absent_index.hpp"

namespace motion_planner::state_space {

namespace {

using tarvensim_core::model::joint::LowJointKind;

void require_length(std::span<const float> slice, std::uint64_t dims) {
  if (slice.size() < dims) {
    tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", dims, slice.size()));
  }
}

DofBounds one_coordinate(const tarvensim_core::model::scene::LowPhyScene& scene,
                         const tarvensim_core::model::joint::LowJoint& joint) {
  if (joint.limit_index != tarvensim_core::model::kAbsentIndex) {
    const auto& limit = tarven_utils::at_checked(scene.dof_constraints.dof_limits, joint.limit_index);
    return {limit.lower, limit.upper, false};
  }
  return {-kPi, kPi, joint.kind == LowJointKind::Hinge};
}

}  // namespace

float wrapped_difference(const DofBounds& bounds, float a, float b) {
  const float d = b - a;
  if (!bounds.periodic) return d;
  const float turns = std::round(d / kTwoPi);
  return d - turns * kTwoPi;
}

JointSpace JointSpace::from_chain(const tarvensim_core::model::scene::LowPhyScene& scene,
                                  const tarvensim_hl::model::chain::LinkChain& chain) {
  std::vector<DofBounds> dofs;
  for (const std::uint64_t l : chain.low_links) {
    const auto& link = tarven_utils::at_checked(scene.links, l);
    const auto& joint = tarven_utils::at_checked(scene.joints.joints, link.joint);
    switch (joint.kind) {
      case LowJointKind::Hinge:
      case LowJointKind::Slide:
        dofs.push_back(one_coordinate(scene, joint));
        break;
      case LowJointKind::Spherical:
      case LowJointKind::Translation:
        dofs.insert(dofs.end(), joint.pos_count(), DofBounds{-kPi, kPi, false});
        break;
    }
  }
  return JointSpace(std::move(dofs));
}

void JointSpace::interpolate(std::span<const float> a, std::span<const float> b, float t,
                             std::span<float> out) const {
  const std::uint64_t n = dims();
  require_length(a, n);
  require_length(b, n);
  require_length(out, n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const float step = t * wrapped_difference(dofs_[i], a[i], b[i]);
    out[i] = a[i] + step;
  }
}

float JointSpace::distance(std::span<const float> a, std::span<const float> b) const {
  const std::uint64_t n = std::min<std::uint64_t>({a.size(), b.size(), dims()});
  float sum = -0.0f;
  for (std::uint64_t i = 0; i < n; ++i) {
    const float d = wrapped_difference(dofs_[i], a[i], b[i]);
    const float square = d * d;
    sum += square;
  }
  return std::sqrt(sum);
}

void JointSpace::sample_uniform(std::span<float> out, PlanningRng& rng) const {
  const std::uint64_t n = std::min<std::uint64_t>(dims(), out.size());
  for (std::uint64_t i = 0; i < n; ++i) {
    const DofBounds& b = dofs_[i];
    if (!(b.lower <= b.upper)) tarven_utils::fault("cannot sample empty range");
    if (!std::isfinite(b.upper - b.lower)) tarven_utils::fault("non-finite range");
    out[i] = rng.range_float_inclusive(b.lower, b.upper);
  }
}

}  // namespace motion_planner::state_space
