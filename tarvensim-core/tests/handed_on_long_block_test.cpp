// The long block's free velocity a Gauss–Seidel backend hands on is taken only for the system
// it solved, bit for bit: a damped matrix, right-hand side, tree or first DOF that differs in
// any entry the factorisation reads makes the receiving solver solve its own.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra_sparse/factorization/elimination_tree.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/handed_on_long_block.hpp"

namespace {

using algebra_sparse::factorization::elimination_tree::NO_PARENT;
using tarvensim_core::algorithm::impulse_method::solver::common::HandedOnLongBlock;

constexpr std::uint64_t kBegin = 6;
constexpr std::size_t kRows = 4;

/// A chain's damped block (column-major), its right-hand side, tree and solution.
struct BlockSystem {
  std::vector<double> matrix = {4.0, 1.0, 0.0, 0.0,  //
                                1.0, 4.0, 1.0, 0.0,  //
                                0.0, 1.0, 4.0, 1.0,  //
                                0.0, 0.0, 1.0, 4.0};
  std::vector<double> rhs = {1.0, 2.0, 3.0, 4.0};
  std::vector<std::uint64_t> parents = {NO_PARENT, 0, 1, 2};
  std::vector<double> solution = {0.1, 0.2, 0.3, 0.7};
  std::uint64_t begin = kBegin;
};

/// Entry (row, col) of the column-major block.
double& at(std::vector<double>& matrix, std::size_t row, std::size_t col) { return matrix[col * kRows + row]; }

/// A change to the system asked about (and with `kept_too`, to the one kept as well).
struct Case {
  std::string name;
  std::function<void(BlockSystem&)> change;
  bool kept_too;
  bool taken;
};

TEST(HandedOnLongBlock, IsTakenOnlyForTheSystemItSolved) {
  const std::vector<Case> cases = {
      {"same system", [](BlockSystem&) {}, false, true},
      {"an entry above the diagonal, which no factorisation reads",
       [](BlockSystem& s) { at(s.matrix, 0, 3) = 9.0; }, false, true},
      {"the same NaN entry on both sides",
       [](BlockSystem& s) { at(s.matrix, 2, 2) = std::numeric_limits<double>::quiet_NaN(); }, true, true},
      {"a diagonal entry an ulp larger", [](BlockSystem& s) { at(s.matrix, 3, 3) = std::nextafter(4.0, 5.0); },
       false, false},
      {"an entry below the diagonal an ulp larger",
       [](BlockSystem& s) { at(s.matrix, 2, 1) = std::nextafter(1.0, 2.0); }, false, false},
      {"−0 below the diagonal for 0", [](BlockSystem& s) { at(s.matrix, 3, 0) = -0.0; }, false, false},
      {"a right-hand side entry an ulp larger", [](BlockSystem& s) { s.rhs[1] = std::nextafter(2.0, 3.0); }, false,
       false},
      {"another tree", [](BlockSystem& s) { s.parents[3] = 1; }, false, false},
      {"another first DOF", [](BlockSystem& s) { s.begin = kBegin + 1; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockSystem kept;
    if (c.kept_too) c.change(kept);
    HandedOnLongBlock handed;
    handed.keep(kBegin, kept.matrix, kept.rhs, kept.parents, kept.solution);
    BlockSystem asked;
    c.change(asked);
    std::vector<float> out(kBegin + 1 + kRows, -1.0f);
    EXPECT_EQ(handed.solution_of(asked.begin, asked.matrix, asked.rhs, asked.parents, out), c.taken);
    for (std::size_t j = 0; j < kRows; ++j) {
      EXPECT_EQ(out[asked.begin + j], c.taken ? static_cast<float>(kept.solution[j]) : -1.0f) << "row " << j;
    }
  }
}

TEST(HandedOnLongBlock, KeepsNothingOnceReset) {
  const BlockSystem s;
  HandedOnLongBlock handed;
  std::vector<float> out(kBegin + kRows);
  EXPECT_FALSE(handed.solution_of(s.begin, s.matrix, s.rhs, s.parents, out));
  handed.keep(s.begin, s.matrix, s.rhs, s.parents, s.solution);
  handed.reset();
  EXPECT_FALSE(handed.solution_of(s.begin, s.matrix, s.rhs, s.parents, out));
}

}  // namespace
