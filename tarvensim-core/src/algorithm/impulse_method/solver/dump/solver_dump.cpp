#include "tarvensim_core/algorithm/impulse_method/solver/dump/solver_dump.hpp"

#include <fmt/format.h>

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

CsrDump csr_dump(const algebra_sparse::csm::CsrMatrixView<float>& matrix) {
  CsrDump out;
  out.row_offsets.push_back(0);
  for (std::uint64_t i = 0; i < matrix.nrows(); ++i) {
    const auto row = matrix.row(i);
    out.col_indices.insert(out.col_indices.end(), row.indices.begin(), row.indices.end());
    out.values.insert(out.values.end(), row.values.begin(), row.values.end());
    out.row_offsets.push_back(out.values.size());
  }
  out.n_cols = matrix.num_cols();
  return out;
}

BlockDiagonalDump block_diagonal_dump(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& matrix) {
  BlockDiagonalDump out;
  out.block_row_offsets.push_back(0);
  out.block_element_offsets.push_back(0);
  for (std::uint64_t k = 0; k < matrix.num_blocks(); ++k) {
    const auto block = matrix.view_block(k);
    for (Eigen::Index c = 0; c < block.cols(); ++c)
      for (Eigen::Index r = 0; r < block.rows(); ++r) out.values.push_back(block(r, c));
    out.block_row_offsets.push_back(matrix.block_row_offsets[k + 1]);
    out.block_element_offsets.push_back(out.values.size());
  }
  return out;
}

RowLabels row_labels(std::uint64_t num_equality, const std::vector<std::optional<FrictionDump>>& friction) {
  RowLabels labels;
  for (std::uint64_t i = 0; i < num_equality; ++i)
    labels.equality.push_back({i, i, "equality", fmt::format("eq[{}]", i), std::nullopt});
  for (std::uint64_t i = 0; i < friction.size(); ++i) {
    const std::string kind = friction[i] ? "coulomb_tangent" : "normal";
    const std::optional<std::uint64_t> normal =
        friction[i] ? std::optional<std::uint64_t>(friction[i]->normal_jacobi_index) : std::nullopt;
    labels.unilateral.push_back({i, num_equality + i, kind, fmt::format("uni[{}] {}", i, kind), normal});
  }
  return labels;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
