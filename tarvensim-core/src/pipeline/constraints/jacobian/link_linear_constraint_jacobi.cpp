#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"

#include "pipeline/constraints/jacobian/path_dofs.hpp"

namespace tarvensim_core::pipeline::constraints::jacobian {

void LinkLinearConstraintJacobi::write_to_slice(std::span<float> values) const {
  for_each_path_dof(scene, path,
                    [&](std::uint64_t dof) { slice_entry(values, dof) += axes.axis(dof).data.dot(coefficients); });
}

}  // namespace tarvensim_core::pipeline::constraints::jacobian
