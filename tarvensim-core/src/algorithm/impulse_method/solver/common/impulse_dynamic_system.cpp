/*
 * Cross-checks the system's sizes: per-DOF vectors and Jacobian columns against num_dofs,
 * multipliers against their constraint rows.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/common/impulse_dynamic_system.hpp"

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

void ImpulseDynamicSystem::validate() const {
  const std::uint64_t n = num_dofs();
  if (unilateral) {
    check_eq(lambda.size(), unilateral->num_rows());
    check_eq(eq_lambda.size(), equality.num_rows());
    check_eq(unilateral->J_uni.num_cols(), n);
    check_eq(equality.J_eq.num_cols(), n);
  }
  check_eq(bias_force.size(), n);
  check_eq(explicit_acceleration.size(), n);
  // Inertia blocks serve as the mass groups: with 4 blocks, damping indices run from 0 to 3.
  if (damping.num_forces() > 0) damping.validate(inertia.num_blocks());
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
