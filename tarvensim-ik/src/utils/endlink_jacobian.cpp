#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::utils {

EndPointJacobian compute_endlink_jacobian(const tarvensim_core::model::scene::LowPhyScene&,
                                          const tarvensim_hl::model::chain::LinkChain& chain,
                                          std::span<const float> jacobian, const Eigen::Vector3f& point) {
  EndPointJacobian result;
  compute_endlink_jacobian_into(chain, jacobian, point, result);
  return result;
}

void compute_endlink_jacobian_into(const tarvensim_hl::model::chain::LinkChain& chain, std::span<const float> jacobian,
                                   const Eigen::Vector3f& point, EndPointJacobian& result) {
  const std::size_t n = chain.dof_vel_indices.size();
  if (jacobian.size() < 6 * n) {
    tarven_utils::fault(
        fmt::format("range end index {} out of range for slice of length {}", 6 * n, jacobian.size()));
  }
  result.resize(6, static_cast<Eigen::Index>(n));
  for (std::size_t k = 0; k < n; ++k) {
    const Eigen::Vector3f w(jacobian[6 * k], jacobian[6 * k + 1], jacobian[6 * k + 2]);
    const Eigen::Vector3f v(jacobian[6 * k + 3], jacobian[6 * k + 4], jacobian[6 * k + 5]);
    const auto column = static_cast<Eigen::Index>(k);
    result.col(column).head<3>() = w;
    // The velocity of the world point p: v_O + ω × p.
    result.col(column).tail<3>() = v + w.cross(point);
  }
}

}  // namespace tarvensim_ik::utils
