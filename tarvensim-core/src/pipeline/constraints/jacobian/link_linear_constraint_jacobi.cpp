#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

void dof_out_of_range(std::uint64_t dof, std::uint64_t limit) {
  tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, limit));
}

void LinkLinearConstraintJacobi::write_to_slice(std::span<float> values) const {
  const std::span<const float> all = axes.axes;
  const std::uint64_t limit = axis_dot_limit(values, all);
  for_each_path_dof(scene, path, [&](std::uint64_t dof) { add_axis_dot(values, all, limit, dof, coefficients); });
}

void add_chain_row(std::span<float> values, const forward::DofWorldAxes& axes, std::span<const std::uint64_t> dofs,
                   const Eigen::Matrix<float, 6, 1>& c) {
  add_axis_dots(values, axes.axes, dofs, c);
}

void append_path_dofs(const model::scene::LowPhyScene& scene, const utils::LinkTraversalPath& path,
                      std::vector<std::uint64_t>& out) {
  for_each_path_dof(scene, path, [&](std::uint64_t dof) { out.push_back(dof); });
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
