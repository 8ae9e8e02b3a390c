// Packed little-endian mesh arrays.

#include <gtest/gtest.h>

#include <vector>

#include "velkora_scene_descriptor/mesh/binary_mesh_deser.hpp"

namespace {

using namespace velkora_scene_descriptor::mesh::binary_mesh_deser;

// Takes ints so that byte literals need no casts; values must stay within 0 to 255, because
// anything else would be cut to eight bits.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  return std::vector<std::uint8_t>(values.begin(), values.end());
}

TEST(BinaryMeshArrays, DecodesLittleEndianElements) {
  // The bytes 00 00 80 3F, lowest first, form 0x3F800000, which is 1.0f. Twenty-four bytes make
  // two elements of three floats.
  const auto two_points = bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0});
  const auto vertices = parse_f32_vec3(two_points);
  ASSERT_TRUE(vertices);
  EXPECT_EQ(*vertices, (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(0, 1, 0)}));

  const auto triangles = parse_u32_vec3u(bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
  ASSERT_TRUE(triangles);
  EXPECT_EQ(*triangles, (std::vector<Vec3u>{Vec3u(1, 2, 3)}));

  // The bytes 04 03 02 01 become 0x01020304, which would come out reversed under the other byte
  // order. The last index checks that all 32 bits survive unsigned.
  const auto big_index = parse_u32_vec3u(bytes({0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ((*big_index)[0], Vec3u(0x01020304u, 0, 0xFFFFFFFFu));

  const auto texcoord = parse_f32_vec2(bytes({0, 0, 0, 0x3F, 0, 0, 0, 0xC0}));
  EXPECT_EQ(*texcoord, (std::vector<Vec2>{Vec2(0.5f, -2.0f)}));

  const auto tangents = parse_f32_vec4(bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(*tangents, (std::vector<Vec4>{Vec4(1, 0, 0, 1)}));

  // Zero bytes are a whole number of elements, so this gives an empty array and no error.
  EXPECT_TRUE(parse_f32_vec2({})->empty());
}

TEST(BinaryMeshArrays, LengthsThatAreNotWholeElements) {
  // Only the lengths matter: 25 is two 12-byte elements and one byte over, and 12 would suit Vec3
  // but not Vec4.
  const std::vector<std::uint8_t> b25(25), b12(12), b7(7), b13(13);
  EXPECT_EQ(parse_f32_vec3(b25).error(), "invalid byte length 25 for Vec3 array (must be multiple of 12)");
  EXPECT_EQ(parse_f32_vec4(b12).error(), "invalid byte length 12 for Vec4 array (must be multiple of 16)");
  EXPECT_EQ(parse_f32_vec2(b7).error(), "invalid byte length 7 for Vec2 array (must be multiple of 8)");
  EXPECT_EQ(parse_u32_vec3u(b13).error(), "invalid byte length 13 for Vec3u array (must be multiple of 12)");
}

}  // namespace
