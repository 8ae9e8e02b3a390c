/*
 * Builds a 6-row Jacobian with one column per entry of `indices`, from a flat array holding six
 * floats per axis.
 */
#include "tarvensim_hl/model/chain/link_chain.hpp"

#include "index_check.hpp"

namespace tarvensim_hl::model::chain {

Jacobian LinkChain::get_end_point_jac(std::span<const std::uint64_t> indices, const Eigen::Vector3f& w,
                                      std::span<const float> axes) {
  Jacobian jac(6, static_cast<Eigen::Index>(indices.size()));
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const std::uint64_t start = 6 * indices[k];
    // Index 2 reads floats 12 to 17; checking the last one covers all six.
    checked_index(start + 5, axes.size());
    const Eigen::Vector3f a(axes[start], axes[start + 1], axes[start + 2]);
    const Eigen::Vector3f b(axes[start + 3], axes[start + 4], axes[start + 5]);
    const auto col = static_cast<Eigen::Index>(k);
    jac.col(col).head<3>() = a;
    // Moves the lower half to the point w: a = (0,0,1), b = 0 and w = (1,0,0) give (0,1,0).
    jac.col(col).tail<3>() = b + a.cross(w);
  }
  return jac;
}

}  // namespace tarvensim_hl::model::chain
