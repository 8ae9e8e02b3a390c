/*
 * Accumulates a link pair's row as two single-link rows, one per path, over the same scene and
 * axes.
 */
#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

void LinkPairLinearConstraintJacobi::write_to_slice(std::span<float> values) const {
  project_a().write_to_slice(values);
  // Adds onto the first half, so a degree of freedom on both paths gets the sum of both terms.
  project_b().write_to_slice(values);
}

LinkLinearConstraintJacobi LinkPairLinearConstraintJacobi::project_a() const {
  return {scene, path_a, axes, coefficients_a()};
}

LinkLinearConstraintJacobi LinkPairLinearConstraintJacobi::project_b() const {
  return {scene, path_b, axes, coefficients_b()};
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
