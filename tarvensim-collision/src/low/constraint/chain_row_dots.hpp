#pragma once

// The entries of a contact's rows on one chain, every row at once.

#include <cstddef>
#include <cstdint>
#include <span>

#include <Eigen/Core>

namespace tarvensim_collision::low::constraint {

/// values[r·stride + i] = axis(dofs[i]) · rows[r] for every row r and listed degree of
/// freedom i: `jacobian::axis_dots` of each row, with its bits (each lane sums the six
/// products ((p₀ + p₂) + (p₁ + p₃)) + (p₄ + p₅)), but each packet of four axes loaded and
/// transposed once for all the rows. A contact's rows share their chains, and formed row
/// by row each waited on the axes' loads again after the last row's entry tests.
/// Unchecked: every degree of freedom lies below the axes' count.
void chain_row_dots(std::span<const float> axes, std::span<const std::uint64_t> dofs,
                    std::span<const Eigen::Matrix<float, 6, 1>> rows, std::size_t stride, float* values);

}  // namespace tarvensim_collision::low::constraint
