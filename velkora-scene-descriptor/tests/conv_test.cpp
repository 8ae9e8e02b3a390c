// Flat number lists to small vectors.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "velkora_scene_descriptor/tools/conv.hpp"

namespace {

using namespace velkora_scene_descriptor::tools::conv;

// Turns flat spans of numbers into two- or three-component vectors, either by grouping the whole
// span in order or by taking one vector from its front. The scalar type of the result is a
// template argument, separate from that of the input. Each call returns a result that holds the
// vectors or an error text, read with `value()` or `error()`.
TEST(Conv, GroupsInOrder) {
  const std::vector<float> flat = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const auto triples = group_to_vec3<float>(std::span<const float>(flat)).value();
  ASSERT_EQ(triples.size(), 3u);
  EXPECT_EQ(triples[0], Eigen::Vector3f(0, 1, 2));
  EXPECT_EQ(triples[2], Eigen::Vector3f(6, 7, 8));
  const std::vector<float> six = {1, 2, 3, 4, 5, 6};
  const auto pairs = group_to_vec2<float>(std::span<const float>(six)).value();
  ASSERT_EQ(pairs.size(), 3u);
  // Pair 1 covers flat items 2 and 3, which hold the values 3 and 4.
  EXPECT_EQ(pairs[1], Eigen::Vector2f(3, 4));
  // Zero items count as a multiple of the group size, so the result is an empty list and not an
  // error.
  EXPECT_TRUE(group_to_vec2<float>(std::span<const float>()).value().empty());
}

TEST(Conv, IndexBuffersWidenToU32) {
  const std::vector<std::uint16_t> indices = {0, 1, 2, 2, 3, 0};
  const auto triangles = group_to_vec3<std::uint32_t>(std::span<const std::uint16_t>(indices)).value();
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(triangles[1], (Vector<std::uint32_t, 3>(2, 3, 0)));
  // 255 is the largest 8-bit value and must stay 255 after widening, with no sign extension.
  const std::vector<std::uint8_t> bytes = {255, 0, 7};
  EXPECT_EQ(group_to_vec3<std::uint32_t>(std::span<const std::uint8_t>(bytes)).value()[0],
            (Vector<std::uint32_t, 3>(255, 0, 7)));
}

TEST(Conv, SingleVectorsReadOnlyTheirItems) {
  // Five is a multiple of neither 2 nor 3, yet single reads accept it: they need enough items and
  // ignore the rest.
  const std::vector<float> five = {1, 2, 3, 4, 5};
  EXPECT_EQ(to_vec3<float>(std::span<const float>(five)).value(), Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(to_vec2<float>(std::span<const float>(five)).value(), Eigen::Vector2f(1, 2));
  const std::vector<std::uint32_t> face = {4, 5, 6};
  EXPECT_EQ(to_vec3<std::uint32_t>(std::span<const std::uint32_t>(face)).value(), (Vector<std::uint32_t, 3>(4, 5, 6)));
}

TEST(Conv, LengthsThatDoNotFitAreErrors) {
  const std::vector<float> seven = {1, 2, 3, 4, 5, 6, 7};
  // 7 = 2 × 3 + 1, so one item is left over. The whole call fails; the two complete groups are not
  // returned.
  EXPECT_EQ(group_to_vec3<float>(std::span<const float>(seven)).error(), "expected a multiple of 3 items, got 7");
  EXPECT_EQ(group_to_vec2<float>(std::span<const float>(seven)).error(), "expected a multiple of 2 items, got 7");
  const std::vector<float> two = {1, 2};
  EXPECT_EQ(to_vec3<float>(std::span<const float>(two)).error(), "expected at least 3 items, got 2");
  // `first(1)` shortens the view to one item without touching the vector.
  EXPECT_EQ(to_vec2<float>(std::span<const float>(two).first(1)).error(), "expected at least 2 items, got 1");
}

}  // namespace
