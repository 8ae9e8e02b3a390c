/*
 * Stores one block's system in double precision (A's lower triangle, right-hand side and tree)
 * with its solution, so that a later request for the same system can take the solution without
 * factorising. Each keep overwrites the record before it. solution_of writes to out only once
 * every input has matched, so a false return leaves out as it was.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/common/handed_on_long_block.hpp"

#include <algorithm>
#include <cstring>

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

namespace {

/// Whether a and b hold the same bits: a NaN entry matches itself, and −0 does not match 0.
template <class T>
bool same_bits(const T* a, const T* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

}  // namespace

void HandedOnLongBlock::keep(std::uint64_t begin, std::span<const double> matrix, std::span<const double> rhs,
                             std::span<const std::uint64_t> parents, std::span<const double> solution) {
  const std::size_t d = parents.size();
  check_len_at_least(matrix.size(), d * d);
  check_same_len(rhs.size(), d);
  check_same_len(solution.size(), d);
  // The lower triangle column by column, packed.
  matrix_.resize(d * (d + 1) / 2);
  double* packed = matrix_.data();
  // Column c starts at its diagonal entry, c * d + c, and gives d - c values: for d = 3 that is 3
  // + 2 + 1 = 6, the size reserved above.
  for (std::size_t c = 0; c < d; ++c) packed = std::copy_n(matrix.data() + c * d + c, d - c, packed);
  rhs_.assign(rhs.begin(), rhs.end());
  parents_.assign(parents.begin(), parents.end());
  solution_.assign(solution.begin(), solution.end());
  begin_ = begin;
  kept_ = true;
}

bool HandedOnLongBlock::solution_of(std::uint64_t begin, std::span<const double> matrix, std::span<const double> rhs,
                                    std::span<const std::uint64_t> parents, std::span<float> out) const {
  const std::size_t d = parents.size();
  // The lengths are settled first because the comparisons below read d entries from both sides.
  if (!kept_ || begin != begin_ || d != parents_.size() || matrix.size() < d * d || rhs.size() != d) return false;
  if (!std::equal(parents.begin(), parents.end(), parents_.begin())) return false;
  if (!same_bits(rhs.data(), rhs_.data(), d)) return false;
  // The factorisation reads A's lower triangle and diagonal alone.
  const double* packed = matrix_.data();
  for (std::size_t c = 0; c < d; ++c) {
    if (!same_bits(matrix.data() + c * d + c, packed, d - c)) return false;
    packed += d - c;
  }
  // out is indexed by DOF across blocks, not from this block's start.
  check_len_at_least(out.size(), begin + d);
  for (std::size_t j = 0; j < d; ++j) out[begin + j] = static_cast<float>(solution_[j]);
  return true;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
