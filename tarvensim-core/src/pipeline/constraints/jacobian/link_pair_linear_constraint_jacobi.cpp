#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

namespace {

/// (angular, linear) stacked into one six-vector.
Eigen::Matrix<float, 6, 1> stacked(const Eigen::Vector3f& angular, const Eigen::Vector3f& linear) {
  // Fixed-size halves: a comma initialiser would copy through dynamic-size blocks.
  Eigen::Matrix<float, 6, 1> c;
  c.head<3>() = angular;
  c.tail<3>() = linear;
  return c;
}

}  // namespace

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

Eigen::Matrix<float, 6, 1> LinkPairLinearConstraintJacobi::coefficients_a() const { return stacked(n.cross(p), -n); }

Eigen::Matrix<float, 6, 1> LinkPairLinearConstraintJacobi::coefficients_b() const { return stacked(q.cross(n), n); }

}  // namespace tarvensim_core::pipeline::constraints::jacobian
