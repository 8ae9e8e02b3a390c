#pragma once

// A long block's free velocity that a Gauss–Seidel backend solved before handing its island
// on to the primal Newton solver, which forms the same system from the same inputs.

#include <cstdint>
#include <span>
#include <vector>

namespace tarvensim_core::algorithm::impulse_method::solver::common {

/// Pooled (`ObjectPools::take`): its vectors keep their capacity from island to island, and
/// it holds none of the pools' storage, so the solver it is handed to takes the same storage
/// as it would without it.
class HandedOnLongBlock {
public:
  /// Nothing kept, the vectors' capacity kept.
  void reset() { kept_ = false; }

  /// Keeps `solution` = A⁻¹·r of the block whose first DOF is `begin`, with the column-major
  /// d × d `matrix` A (its lower triangle and diagonal, all a factorisation reads), `rhs` r
  /// and the elimination tree `parents` it was factorised over (d = `parents.size()`).
  void keep(std::uint64_t begin, std::span<const double> matrix, std::span<const double> rhs,
            std::span<const std::uint64_t> parents, std::span<const double> solution);

  /// Where the kept solve is that of the block at `begin` with these `matrix`, `rhs` and
  /// `parents`, all bit for bit, its solution rounded into out[begin …] and true; false
  /// otherwise, and the caller solves its own.
  bool solution_of(std::uint64_t begin, std::span<const double> matrix, std::span<const double> rhs,
                   std::span<const std::uint64_t> parents, std::span<float> out) const;

private:
  bool kept_ = false;
  std::uint64_t begin_ = 0;
  // A's lower triangle and diagonal, column by column.
  std::vector<double> matrix_;
  std::vector<double> rhs_;
  std::vector<std::uint64_t> parents_;
  std::vector<double> solution_;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common
