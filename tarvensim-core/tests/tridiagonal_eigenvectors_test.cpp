// Inverse iteration's eigenvectors of a symmetric tridiagonal matrix, iterated several shifts
// at a time: each vector is the one its shift gives when iterated by itself after the
// vectors before it.

#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "eigenvalue_fixtures.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_eigenvalues.hpp"
#include "tarvensim_core/pipeline/inertia_force/tridiagonal_inverse_iteration.hpp"

namespace {

using tarvensim_core::pipeline::inertia_force::tridiagonal_eigenvalues;
using tarvensim_core::pipeline::inertia_force::tridiagonal_eigenvectors;
using tarvensim_core::pipeline::inertia_force::InverseIterationScratch;

std::vector<Tridiagonal> iterated_matrices() {
  const Eigen::MatrixXd wilkinson = negated_wilkinson(10);
  const Eigen::MatrixXd entries = pseudo_random(30, 2, 22);
  return {
      reduced("a random 57 by 57 reduced", symmetric_random(57, 21)),
      // Its most negative eigenvalues in pairs 1e-14 apart: clusters of two.
      {"the negated Wilkinson W+21", wilkinson.diagonal(), wilkinson.diagonal(1)},
      {"random entries, 30 rows", entries.col(0), entries.col(1).head(29)},
  };
}

/// Each vector of the smallest `count` eigenvalues' against the last of the eigenvalues up to
/// it iterated alone, where it is one of up to 3, 5, 6, 7 or all.
TEST(TridiagonalEigenvectors, EachIsTheOneItsShiftGivesAfterTheVectorsBeforeIt) {
  for (const Tridiagonal& t : iterated_matrices()) {
    SCOPED_TRACE(t.name);
    const Eigen::Index n = t.diagonal.size();
    Eigen::VectorXd eigenvalues(n);
    std::vector<double> squared_off;
    ASSERT_TRUE(tridiagonal_eigenvalues(t.diagonal, t.off_diagonal, eigenvalues, squared_off));
    // One scratch for every call: what a call leaves in it does not reach the next's bits.
    InverseIterationScratch scratch;
    for (const Eigen::Index count : {Eigen::Index{3}, Eigen::Index{5}, Eigen::Index{6}, Eigen::Index{7}, n}) {
      SCOPED_TRACE(count);
      Eigen::MatrixXd together(n, count);
      ASSERT_TRUE(tridiagonal_eigenvectors(t.diagonal, t.off_diagonal, eigenvalues.head(count), together, scratch));
      for (Eigen::Index j = 0; j < count; ++j) {
        Eigen::MatrixXd up_to(n, j + 1);
        ASSERT_TRUE(tridiagonal_eigenvectors(t.diagonal, t.off_diagonal, eigenvalues.head(j + 1), up_to, scratch));
        // The same bits: each shift's arithmetic is its own, whatever it is iterated beside.
        for (Eigen::Index r = 0; r < n; ++r) ASSERT_EQ(together(r, j), up_to(r, j)) << "vector " << j << ", row " << r;
      }
    }
  }
}

}  // namespace
