#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

void LinkPairLinearConstraintJacobi::write_to_slice(std::span<float> values) const {
  project_a().write_to_slice(values);
  project_b().write_to_slice(values);
}

void LinkPairLinearConstraintJacobi::write_to_slice(std::span<float> values, std::span<const std::uint64_t> dofs_a,
                                                    std::span<const std::uint64_t> dofs_b) const {
  // The sides' loops directly, not through project_a/project_b: every row of a
  // contact comes here, and building the two one-chain writers cost as much as a
  // chain of a free body.
  add_axis_dots(values, axes.axes, dofs_a, coefficients_a());
  add_axis_dots(values, axes.axes, dofs_b, coefficients_b());
}

LinkLinearConstraintJacobi LinkPairLinearConstraintJacobi::project_a() const {
  return {scene, path_a, axes, coefficients_a()};
}

LinkLinearConstraintJacobi LinkPairLinearConstraintJacobi::project_b() const {
  return {scene, path_b, axes, coefficients_b()};
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
