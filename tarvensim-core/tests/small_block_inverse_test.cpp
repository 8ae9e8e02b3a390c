#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "same_bits.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/inertia_inverse.hpp"

namespace {

namespace common = tarvensim_core::algorithm::impulse_method::solver::common;
using island_fixtures::chain;
using island_fixtures::free_body_inertia;
using island_fixtures::kNone;
using tarven_utils::mem::object::ObjectPoolsCell;

/// What inverting one block in place gives: the block, the raises (over a store that
/// starts at −1 in every row, so that rows the inversion leaves alone show), the first
/// raised row and whether it went through the shifted double-precision factor.
struct Inversion {
  Eigen::MatrixXf inverse;
  Eigen::MatrixXf raises;
  std::optional<std::uint64_t> first_raised;
  bool shifted = false;
};

/// `block` as the top-left corner of a store `stride` rows high (its columns `stride`
/// floats apart), inverted on `pools`.
Inversion invert(const Eigen::MatrixXf& block, const std::vector<std::uint64_t>& parents, ObjectPoolsCell& pools,
                 Eigen::Index stride) {
  const Eigen::Index d = block.rows();
  Eigen::MatrixXf store = Eigen::MatrixXf::Constant(stride, d, 7.0f);
  store.topRows(d) = block;
  Inversion out;
  out.raises = Eigen::MatrixXf::Constant(d, 1, -1.0f);
  out.first_raised = common::invert_inertia_matrix2(
      algebra_sparse::DMatrixViewMut<float>(store.data(), d, d, Eigen::OuterStride<>(stride)), pools, parents,
      std::span<float>(out.raises.data(), static_cast<std::size_t>(d)), &out.shifted);
  out.inverse = store.topRows(d);
  return out;
}

testing::AssertionResult same(const Inversion& a, const Inversion& b) {
  if (auto inverse = same_bits(a.inverse, b.inverse); !inverse) return inverse << " (inverse)";
  if (auto raises = same_bits(a.raises, b.raises); !raises) return raises << " (raises)";
  if (a.first_raised != b.first_raised) return testing::AssertionFailure() << "first raised rows differ";
  if (a.shifted != b.shifted) return testing::AssertionFailure() << "shifted flags differ";
  return testing::AssertionSuccess();
}

struct Case {
  std::string name;
  Eigen::MatrixXf block;
  std::vector<std::uint64_t> parents;
  Eigen::Index stride;
  /// The inversion's route: its first raised row and whether it took the shifted factor.
  std::optional<std::uint64_t> first_raised;
  bool shifted;
};

std::vector<Case> cases() {
  Eigen::MatrixXf indefinite(2, 2);
  indefinite << 1.0f, 2.0f, 2.0f, 1.0f;
  Eigen::MatrixXf star(3, 3);
  star << 4.0f, 1.0f, 0.5f, 1.0f, 3.0f, 0.0f, 0.5f, 0.0f, 2.0f;
  return {
      {"free body", free_body_inertia(), chain(6), 6, std::nullopt, false},
      {"free body, columns apart", free_body_inertia(), chain(6), 9, std::nullopt, false},
      {"star tree", star, {kNone, 0, 0}, 3, std::nullopt, false},
      {"coaxial hinges (a raised pivot)", Eigen::MatrixXf::Constant(2, 2, 0.02f), chain(2), 2, 0, false},
      {"no inertia", Eigen::MatrixXf::Zero(2, 2), chain(2), 2, 1, false},
      {"indefinite (the shifted factor)", indefinite, chain(2), 2, 0, true},
  };
}

TEST(SmallBlockInverse, ABlockInvertedAgainGivesTheBitsOfItsFirstInversion) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ObjectPoolsCell fresh;
    const Inversion reference = invert(c.block, c.parents, fresh, c.stride);
    EXPECT_EQ(reference.first_raised, c.first_raised);
    EXPECT_EQ(reference.shifted, c.shifted);
    ObjectPoolsCell pools;
    EXPECT_TRUE(same(invert(c.block, c.parents, pools, c.stride), reference));
    // The second inversion is the first's record, with the same rows of `raises` written.
    EXPECT_TRUE(same(invert(c.block, c.parents, pools, c.stride), reference));
  }
}

TEST(SmallBlockInverse, ABlockThatDiffersFromTheLastOneInvertedIsInvertedAfresh) {
  const Eigen::MatrixXf H = free_body_inertia();
  Eigen::MatrixXf last_bit = H;
  last_bit(5, 5) = std::nextafter(H(5, 5), 1.0f);
  Eigen::MatrixXf negative_zero = H;
  negative_zero(5, 0) = -0.0f;  // equal to 0.0f, but not the same bits
  std::vector<std::uint64_t> star = chain(6);
  star[5] = 2;
  const std::vector<std::pair<std::string, std::pair<Eigen::MatrixXf, std::vector<std::uint64_t>>>> changes = {
      {"the last entry one unit on", {last_bit, chain(6)}},
      {"a zero of the other sign", {negative_zero, chain(6)}},
      {"another elimination tree", {H, star}},
      {"fewer rows", {H.topLeftCorner(5, 5), chain(5)}},
  };
  for (const auto& [name, changed] : changes) {
    SCOPED_TRACE(name);
    const auto& [block, parents] = changed;
    ObjectPoolsCell fresh;
    const Inversion reference = invert(block, parents, fresh, block.rows());
    ObjectPoolsCell pools;
    invert(H, chain(6), pools, 6);
    EXPECT_TRUE(same(invert(block, parents, pools, block.rows()), reference));
    // And back: the first block is inverted afresh too.
    ObjectPoolsCell again;
    EXPECT_TRUE(same(invert(H, chain(6), pools, 6), invert(H, chain(6), again, 6)));
  }
}

TEST(SmallBlockInverse, BlocksLargerThanAFreeBodyAreInvertedEveryTime) {
  // Nine rows: beyond the record, inverted as before, the same bits on every call.
  Eigen::MatrixXf H = Eigen::MatrixXf::Identity(9, 9) * 2.0f;
  H(8, 0) = H(0, 8) = 0.5f;
  ObjectPoolsCell pools;
  const Inversion first = invert(H, chain(9), pools, 9);
  EXPECT_TRUE(same(invert(H, chain(9), pools, 9), first));
  EXPECT_TRUE(first.inverse.isApprox(H.inverse(), 1e-6f));
}

}  // namespace
