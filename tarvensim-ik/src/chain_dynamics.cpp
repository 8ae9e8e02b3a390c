#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_ik/model.hpp"

namespace tarvensim_ik::model {

namespace {

using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;

}  // namespace

Eigen::MatrixXf chain_inertia_matrix(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                     const tarvensim_core::data::InstanceState& world) {
  const auto& stored = tarvensim_core::query::query<const InertiaMatrixBiasForce&>(world);
  const auto& articulations = chain.viewer.scene().articulations;
  const std::vector<std::uint64_t>& dofs = chain.chain.dof_vel_indices;
  const auto n = static_cast<Eigen::Index>(dofs.size());
  Eigen::MatrixXf inertia(n, n);
  if (n == 0) return inertia;
  if (chain.chain.low_links.empty()) tarven_utils::fault("Empty chain");
  const std::uint64_t index = tarven_utils::at_checked(articulations.link_articulation, chain.chain.low_links.front());
  const auto& articulation = tarven_utils::at_checked(articulations.articulations, index);
  const std::uint64_t first = articulation.dof_start;
  const std::uint64_t m = articulation.dof_count;
  const auto local = [&](std::uint64_t dof) {
    if (dof < first || dof - first >= m) tarven_utils::fault("Matrix index out of bounds.");
    return dof - first;
  };
  for (Eigen::Index i = 0; i < n; ++i) {
    for (Eigen::Index j = 0; j < n; ++j) {
      const std::uint64_t at = articulation.mass_matrix_offset + local(dofs[static_cast<std::size_t>(i)]) +
                               local(dofs[static_cast<std::size_t>(j)]) * m;
      inertia(i, j) = tarven_utils::at_checked(stored.inertia_matrix, at);
    }
  }
  return inertia;
}

Eigen::VectorXf chain_bias_force(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                 const tarvensim_core::data::InstanceState& world) {
  const auto& stored = tarvensim_core::query::query<const InertiaMatrixBiasForce&>(world);
  const std::vector<std::uint64_t>& dofs = chain.chain.dof_vel_indices;
  Eigen::VectorXf bias(static_cast<Eigen::Index>(dofs.size()));
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    bias[static_cast<Eigen::Index>(i)] = tarven_utils::at_checked(stored.bias_force, dofs[i]);
  }
  return bias;
}

}  // namespace tarvensim_ik::model
