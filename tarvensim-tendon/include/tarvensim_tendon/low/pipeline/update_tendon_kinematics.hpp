#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_tendon::low::pipeline {

/// After forward kinematics: every tendon's length L = Σ w·q[pos] and velocity
/// L̇ = Σ w·q̇[vel], summed in node order from 0 over the raw joint coordinates,
/// into the world's `TendonKinematics`.
struct UpdateTendonKinematics {
  void run(const tarvensim_core::pipeline::StepContext& ctx) const;
};

}  // namespace tarvensim_tendon::low::pipeline

TARVEN_TYPE_NAME(tarvensim_tendon::low::pipeline::UpdateTendonKinematics,
                 "tarvensim_tendon::low::pipeline::UpdateTendonKinematics");
