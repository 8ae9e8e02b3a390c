/*
 * Checks how a CoACD mesh array is validated, converted into per-part vectors and released. A
 * hand-built fixture supplies the raw pointers and counts; the failure tests spoil one value at a
 * time and compare the exact error text. Pointer and count faults are expected from
 * check_mesh_array, bad indices from convert_mesh_array. Ownership is tested separately, with a
 * counting callback as the release function.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_coacd/mesh_array.hpp"

namespace tarvensim_coacd {
namespace {

// Two parts by hand: a triangle and a tetrahedron.
struct HandMadeArray {
  std::vector<double> triangle_vertices{0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<int> triangle_indices{0, 1, 2};
  std::vector<double> tetra_vertices{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<int> tetra_indices{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  // Declared after the four vectors because members initialise in declaration order and these
  // entries store their data() pointers. A copy of the struct would still point into the vectors
  // of its source.
  std::vector<CoACD_Mesh> meshes{
      {triangle_vertices.data(), 3, triangle_indices.data(), 1},
      {tetra_vertices.data(), 4, tetra_indices.data(), 4},
  };
  CoACD_MeshArray array() { return {meshes.data(), meshes.size()}; }
};

TEST(ConvertMeshArray, ConvertsEveryPartInOrder) {
  HandMadeArray made;
  ASSERT_TRUE(check_mesh_array(made.array()).has_value());
  const auto parts = convert_mesh_array(made.array());
  ASSERT_TRUE(parts.has_value()) << parts.error().message();
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].vertices, (std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ((*parts)[0].triangles, (std::vector<std::array<std::uint32_t, 3>>{{0, 1, 2}}));
  EXPECT_EQ((*parts)[1].vertices.size(), 4u);
  EXPECT_EQ((*parts)[1].triangles[3], (std::array<std::uint32_t, 3>{1, 2, 3}));
  EXPECT_TRUE(convert_mesh_array({nullptr, 0})->empty());
}

TEST(ConvertMeshArray, RejectsBadIndices) {
  const struct {
    int index;
    std::string message;
  } cases[] = {
      {-1, "invalid output: CoACD returned negative index -1"},
      {4, "invalid output: CoACD returned triangle index 4 out of bounds for 4 vertices"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    HandMadeArray made;
    // Flat position 7 is the middle corner of triangle 2 (7 = 2·3 + 1). With four vertices the
    // last legal index is 3, so 4 tests the first value past the end.
    made.tetra_indices[7] = c.index;
    const auto parts = convert_mesh_array(made.array());
    ASSERT_FALSE(parts.has_value());
    EXPECT_EQ(parts.error().message(), c.message);
  }
}

TEST(CheckMeshArray, RejectsMissingPointersAndOversizedCounts) {
  // The smallest count whose triple exceeds size_t: with 64 bits, 3 · (max / 3 + 1) is max + 3,
  // which would wrap to 2.
  const std::uint64_t too_large = std::numeric_limits<std::size_t>::max() / 3 + 1;
  const struct {
    const char* label;
    void (*spoil)(HandMadeArray&, CoACD_MeshArray&, std::uint64_t);
    std::string message;
  } cases[] = {
      {"array pointer", [](HandMadeArray&, CoACD_MeshArray& a, std::uint64_t) { a.meshes_ptr = nullptr; },
       "invalid output: meshes_count > 0 but meshes_ptr is null"},
      {"vertex pointer", [](HandMadeArray& m, CoACD_MeshArray&, std::uint64_t) { m.meshes[1].vertices_ptr = nullptr; },
       "invalid output: mesh 1 has vertices_count > 0 but vertices_ptr is null"},
      {"triangle pointer",
       [](HandMadeArray& m, CoACD_MeshArray&, std::uint64_t) { m.meshes[0].triangles_ptr = nullptr; },
       "invalid output: mesh 0 has triangles_count > 0 but triangles_ptr is null"},
      {"vertex count", [](HandMadeArray& m, CoACD_MeshArray&, std::uint64_t n) { m.meshes[1].vertices_count = n; },
       "invalid output: vertices_count is too large to form a flat slice"},
      {"triangle count", [](HandMadeArray& m, CoACD_MeshArray&, std::uint64_t n) { m.meshes[0].triangles_count = n; },
       "invalid output: triangles_count is too large to form a flat slice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    HandMadeArray made;
    CoACD_MeshArray array = made.array();
    // The array was taken before the spoiling, yet sees changes to made.meshes because it points
    // into that vector.
    c.spoil(made, array, too_large);
    const auto checked = check_mesh_array(array);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message(), c.message);
  }
  // Empty parts with null pointers are well formed.
  CoACD_Mesh empty{nullptr, 0, nullptr, 0};
  EXPECT_TRUE(check_mesh_array({&empty, 1}).has_value());
}

int g_freed = 0;
void count_free(CoACD_MeshArray) { ++g_freed; }

TEST(OwnedMeshArray, FreesExactlyOnceAfterMoves) {
  g_freed = 0;
  {
    OwnedMeshArray first({nullptr, 0}, &count_free);
    OwnedMeshArray second(std::move(first));
    OwnedMeshArray third({nullptr, 0}, &count_free);
    // third already owns an array here, and the assignment must not release it on the spot: the
    // count is still 0 afterwards, and both arrays are released by the end of the scope.
    third = std::move(second);
    EXPECT_EQ(g_freed, 0);
  }
  EXPECT_EQ(g_freed, 2);
}

}  // namespace
}  // namespace tarvensim_coacd
