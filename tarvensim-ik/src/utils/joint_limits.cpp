#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::utils {

namespace {

/// Calls `visit(value, limit)` for the first position value of every chain joint with
/// an interval limit, walking the positions by each joint's position count; the
/// count must add up to the slice's length.
template <class Value, class Visit>
void for_each_limited(const tarvensim_core::model::scene::LowPhyScene& scene,
                      const tarvensim_hl::model::chain::LinkChain& chain, std::span<Value> dof_pos, Visit&& visit) {
  using tarvensim_core::model::joint::LowJointKind;
  std::size_t offset = 0;
  for (const std::uint64_t low : chain.low_links) {
    const auto& joint = tarven_utils::at_checked(scene.joints.joints, tarven_utils::at_checked(scene.links, low).joint);
    // Position limits are intervals of one-DOF joints; a spherical joint's limit is a cone.
    const bool interval = joint.kind == LowJointKind::Hinge || joint.kind == LowJointKind::Slide;
    if (interval && joint.limit_index != tarvensim_core::model::kAbsentIndex) {
      visit(tarven_utils::at_checked(dof_pos, offset),
            tarven_utils::at_checked(scene.dof_constraints.dof_limits, joint.limit_index));
    }
    offset += joint.pos_count();
  }
  if (offset != dof_pos.size()) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", offset, dof_pos.size()));
  }
}

}  // namespace

void ik_limit_dof_pos(const tarvensim_core::model::scene::LowPhyScene& scene,
                      const tarvensim_hl::model::chain::LinkChain& chain, std::span<float> dof_pos) {
  for_each_limited(scene, chain, dof_pos, [](float& value, const auto& limit) {
    value = tarven_utils::checked_clamp(value, limit.lower, limit.upper);
  });
}

bool on_joint_limit(const tarvensim_core::model::scene::LowPhyScene& scene,
                    const tarvensim_hl::model::chain::LinkChain& chain, std::span<const float> dof_pos) {
  bool on = false;
  for_each_limited(scene, chain, dof_pos, [&](const float& value, const auto& limit) {
    on = on || value == limit.lower || value == limit.upper;
  });
  return on;
}

}  // namespace tarvensim_ik::utils
