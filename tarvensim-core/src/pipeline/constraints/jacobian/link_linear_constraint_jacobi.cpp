#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

void LinkLinearConstraintJacobi::write_to_slice(std::span<float> values) const {
  // The axes are read in place (6 floats a degree of freedom) rather than through
  // DofWorldAxes::axis, a call per degree of freedom; each is copied into a
  // six-vector so that the dot product is the one axis(dof) gives.
  const std::span<const float> all = axes.axes;
  for_each_path_dof(scene, path, [&](std::uint64_t dof) {
    if (dof >= all.size() / 6) {
      tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, all.size() / 6));
    }
    const Eigen::Matrix<float, 6, 1> axis = Eigen::Map<const Eigen::Matrix<float, 6, 1>>(all.data() + 6 * dof);
    slice_entry(values, dof) += axis.dot(coefficients);
  });
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
