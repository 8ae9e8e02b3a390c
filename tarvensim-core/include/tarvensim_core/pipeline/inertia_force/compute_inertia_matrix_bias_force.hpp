#pragma once

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/pipeline/context.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// Once per step and world: the joint-space inertia M (with armature) and the
/// bias force c (gravity, velocity products, external forces) into the world's
/// `InertiaMatrixBiasForce`, inserted empty on the world's first run; the velocity
/// products of an articulation that turns fast are taken implicitly
/// (`take_fast_velocity_products_implicitly`). Runs after
/// `ForwardKinematic`. Scene, link inertias and armatures are read from the world
/// first (a per-world override), then the model.
struct ComputeInertiaMatrixBiasForce {
  void run_with_mems(const StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell& pools) const;
};

}  // namespace tarvensim_core::pipeline::inertia_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce,
                 "tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce");
