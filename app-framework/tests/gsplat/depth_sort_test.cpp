// The back-to-front order of splats: keys and the radix sort.

#include <random>

#include <gtest/gtest.h>

#include "app_framework/gsplat/depth_sort.hpp"

namespace app_framework::gsplat {
namespace {

TEST(DepthSort, KeysOrderFartherFirst) {
  // Listed from farthest to nearest. Neighbours may share a key, as −0 and 0 may, hence LE; the
  // strict check below rules out a key that is constant.
  const std::vector<float> view_z{-1e30F, -100.0F, -2.5F, -1e-30F, -0.0F, 0.0F, 1e-30F, 3.0F, 1e30F};
  for (std::size_t i = 0; i + 1 < view_z.size(); ++i)
    EXPECT_LE(back_to_front_key(view_z[i]), back_to_front_key(view_z[i + 1])) << view_z[i];
  EXPECT_LT(back_to_front_key(-100.0F), back_to_front_key(-2.5F));
  // NaN gets the largest key, so such a splat sorts to the end.
  EXPECT_EQ(back_to_front_key(std::nanf("")), 0xFFFFFFFFU);
}

TEST(DepthSort, RadixSortIsStableAndMatchesAComparisonSort) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> keys(5000);
  // About a quarter of the keys are equal, which makes a loss of stability visible. The fixed seed
  // repeats the same keys on each run.
  for (std::uint32_t& key : keys) key = random() % 4 == 0 ? 0x01020304U : random();
  const auto order = radix_sort_indices(keys);
  std::vector<std::uint32_t> expected(keys.size());
  for (std::uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
  std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
  EXPECT_EQ(order, expected);
}

TEST(DepthSort, SplatsInFrontOfACameraComeBackToFront) {
  // The camera at (0, 0, 5) looking down −z: view z = world z − 5.
  Eigen::Matrix4f view_from_world = Eigen::Matrix4f::Identity();
  view_from_world(2, 3) = -5.0F;
  const std::vector<Eigen::Vector3f> positions{{0, 0, 0}, {1, 0, -3}, {0, 2, 4}, {0, 0, 0}, {-1, -1, 1}};
  // The view depths are −5, −8, −1, −5 and −4. Splats 0 and 3 tie at −5 and keep their index
  // order.
  EXPECT_EQ(sort_back_to_front(positions, view_from_world), (std::vector<std::uint32_t>{1, 0, 3, 4, 2}));
  EXPECT_TRUE(sort_back_to_front({}, view_from_world).empty());
}

}  // namespace
}  // namespace app_framework::gsplat
