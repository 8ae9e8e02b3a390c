#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::utils {

void ik_limit_dof_pos(const tarvensim_core::model::scene::LowPhyScene& scene,
                      const tarvensim_hl::model::chain::LinkChain& chain, std::span<float> dof_pos) {
  using tarvensim_core::model::joint::LowJointKind;
  std::size_t offset = 0;
  for (const std::uint64_t low : chain.low_links) {
    const auto& joint = tarven_utils::at_checked(scene.joints.joints, tarven_utils::at_checked(scene.links, low).joint);
    // Position limits are intervals of one-DOF joints; a spherical joint's limit is a cone.
    const bool interval = joint.kind == LowJointKind::Hinge || joint.kind == LowJointKind::Slide;
    if (interval && joint.limit_index != tarvensim_core::model::kAbsentIndex) {
      const auto& limit = tarven_utils::at_checked(scene.dof_constraints.dof_limits, joint.limit_index);
      float& value = tarven_utils::at_checked(dof_pos, offset);
      value = tarven_utils::checked_clamp(value, limit.lower, limit.upper);
    }
    offset += joint.pos_count();
  }
  if (offset != dof_pos.size()) {
    tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", offset, dof_pos.size()));
  }
}

}  // namespace tarvensim_ik::utils
