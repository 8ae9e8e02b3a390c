#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/dense_hessian.hpp"

#include <algorithm>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/contact_inputs.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

namespace {

using Index = Eigen::Index;

Index ix(std::uint64_t i) { return static_cast<Index>(i); }

void check_columns(const algebra_sparse::DMatrix<float>& H, const algebra_sparse::csv::CsVecView<float>& row) {
  for (const std::uint64_t c : row.indices) check_len_at_least(static_cast<std::uint64_t>(H.cols()), c + 1);
}

}  // namespace

ContactHessianScratch::ContactHessianScratch(std::uint64_t n)
    : rows(algebra_sparse::DMatrix<float>::Zero(ix(kMaxContactDim), ix(n))),
      block_rows(algebra_sparse::DMatrix<float>::Zero(ix(kMaxContactDim), ix(n))),
      marks(n, false) {
  touched.reserve(n);
}

void add_rank_one(algebra_sparse::DMatrix<float>& H, const algebra_sparse::csv::CsVecView<float>& row, float w) {
  if (w == 0.0f) return;
  check_columns(H, row);
  for (std::uint64_t a = 0; a < row.nnz(); ++a) {
    const float wa = w * row.values[a];
    for (std::uint64_t b = a; b < row.nnz(); ++b) H(ix(row.indices[b]), ix(row.indices[a])) += wa * row.values[b];
  }
}

void add_row_force_and_rank_one(std::span<float> g, algebra_sparse::DMatrix<float>& H,
                                const algebra_sparse::csv::CsVecView<float>& row, float f, float w) {
  for (std::uint64_t a = 0; a < row.nnz(); ++a) tarven_utils::at_checked(g, row.indices[a]) -= f * row.values[a];
  add_rank_one(H, row, w);
}

void add_dense_contact_block_hessian(algebra_sparse::DMatrix<float>& H,
                                     const constraint::UnilateralConstraintsView& uni, std::uint64_t normal_row,
                                     const ContactTangents& group, std::span<const float> block,
                                     ContactHessianScratch& scratch) {
  const std::uint64_t d = std::uint64_t{group.tangent_count} + 1;
  check_len_at_least(block.size(), kMaxContactDim * kMaxContactDim);
  scratch.touched.clear();
  for (std::uint64_t i = 0; i < d; ++i) {
    const auto row = uni.J_uni.row(contact_row(normal_row, group, i));
    check_columns(H, row);
    for (std::uint64_t a = 0; a < row.nnz(); ++a) {
      const std::uint64_t c = row.indices[a];
      if (!scratch.marks[c]) {
        scratch.marks[c] = true;
        scratch.touched.push_back(c);
        for (std::uint64_t k = 0; k < d; ++k) scratch.rows(ix(k), ix(c)) = 0.0f;
      }
      scratch.rows(ix(i), ix(c)) = row.values[a];
    }
  }
  std::sort(scratch.touched.begin(), scratch.touched.end());
  for (const std::uint64_t c : scratch.touched) {
    for (std::uint64_t i = 0; i < d; ++i) {
      float sum = 0.0f;
      for (std::uint64_t k = 0; k < d; ++k) sum += block[i * kMaxContactDim + k] * scratch.rows(ix(k), ix(c));
      scratch.block_rows(ix(i), ix(c)) = sum;
    }
  }
  for (std::size_t l = 0; l < scratch.touched.size(); ++l) {
    const std::uint64_t cl = scratch.touched[l];
    for (std::size_t m = l; m < scratch.touched.size(); ++m) {
      const std::uint64_t cm = scratch.touched[m];
      float sum = 0.0f;
      for (std::uint64_t i = 0; i < d; ++i) sum += scratch.rows(ix(i), ix(cm)) * scratch.block_rows(ix(i), ix(cl));
      H(ix(cm), ix(cl)) += sum;
    }
  }
  for (const std::uint64_t c : scratch.touched) scratch.marks[c] = false;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton
