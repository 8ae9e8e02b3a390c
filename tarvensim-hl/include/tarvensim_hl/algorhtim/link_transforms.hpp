#pragma once

#include <span>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_hl::algorhtim {

using velkora_math::spatial::transform::PluckerTransform;

/// The world transform of every user link for the DOF positions `dof_pos` (the
/// low-level layout), without a world state: forward kinematics on pooled scratch,
/// then each user link from its carrying low-level link. Mocap links are reported at
/// their compiled mocap pose. Faults with "Data not found: ..." without `LowPhyScene`.
tarven_utils::mem::object::Guard<std::vector<PluckerTransform>> compute_link_transforms(
    const tarvensim_core::model::Model& model, std::span<const float> dof_pos,
    tarven_utils::mem::object::ObjectPoolsCell& pools);

}  // namespace tarvensim_hl::algorhtim
