// The cooked octree does not depend on the order of its splits: the level-by-level
// build gives exactly the leaves (keys and corner distances) of splitting one leaf at
// a time, depth first, and balancing with the octree builder's worklist.

#include <optional>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"
#include "tarvensim_sdf_cooking/builder/sdf_build_context.hpp"
#include "tarvensim_sdf_cooking/bvh/sdf_build_bvh.hpp"
#include "tarvensim_sdf_cooking_testing/mesh_fixtures.hpp"

namespace tarvensim_sdf_cooking::builder {
namespace {

using Leaf = morton_octree::octree::MortonLeaf<SdfCornerValues>;

velkora_scene_descriptor::mesh::MeshData mesh_of(const std::vector<bvh::Triangle>& triangles) {
  velkora_scene_descriptor::mesh::MeshData mesh;
  // Corners are not shared: triangle i owns vertices 3i to 3i + 2, and no index list is filled in.
  for (const bvh::Triangle& t : triangles) mesh.vertices.insert(mesh.vertices.end(), {t.a, t.b, t.c});
  return mesh;
}

/// The leaves of splitting one surface leaf at a time over `root`, then balancing.
std::vector<Leaf> one_split_at_a_time(const std::vector<bvh::Triangle>& triangles, const Aabb3& root) {
  const bvh::SdfBuildBvh bvh = bvh::SdfBuildBvh::make(triangles);
  SdfBuildContext context(bvh);
  std::vector<std::size_t> all(triangles.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  // The root's triangles are stored before the loop below asks for the overlap of any cell,
  // starting with the root itself.
  context.store_cell_triangle_overlap(MortonKey::root(), context.filter_triangles(all, root));
  SdfCornerValues root_value{};
  for (int k = 0; k < 8; ++k) {
    // Corner k takes the maximum in x, y and z for bits 4, 2 and 1, so corner 6 is (max, max,
    // min).
    const Eigen::Vector3f corner((k & 4) ? root.max.x() : root.min.x(), (k & 2) ? root.max.y() : root.min.y(),
                                 (k & 1) ? root.max.z() : root.min.z());
    root_value[static_cast<std::size_t>(k)] = context.signed_distance_at_corner(corner);
  }
  auto builder = *SdfOctreeBuilder::with_root(root, kSdfMaxDepth, root_value);
  // After a split j stays put, so the next pass examines the leaf now at that index, a child of
  // the one just split. It advances only past a finished leaf, which makes the walk depth first,
  // and the size is read again on each pass because splits grow the list.
  for (std::size_t j = 0; j < builder.leaves().size();) {
    const MortonKey key = builder.leaf(j).key;
    const Aabb3 bound = *morton_octree::octree::leaf_bound(root, kSdfMaxDepth, key);
    // The depth limit is what ends the splitting of cells that the surface crosses, since some
    // child of such a cell is crossed as well.
    if (key.depth < kSdfMaxDepth && context.cell_triangle_overlap(key, bound, root, kSdfMaxDepth).non_empty) {
      EXPECT_TRUE(split_leaf_with_sdf(builder, j, context));
    } else {
      ++j;
    }
  }
  // Balancing runs once the surface splits are complete, as it evens out the depths they left
  // behind.
  EXPECT_TRUE(balance_sdf_octree_grade_one(builder, context));
  return std::move(builder).into_leaves();
}

struct Shape {
  const char* name;
  test::VoxelShape voxels;
};

class LevelRefinement : public testing::TestWithParam<Shape> {};

TEST_P(LevelRefinement, MatchesOneSplitAtATime) {
  const std::vector<bvh::Triangle> triangles = GetParam().voxels.surface();
  const auto data = build_sdf_octree_data(mesh_of(triangles), std::nullopt);
  ASSERT_TRUE(data) << data.error().message();
  // The reference tree reuses the cooked octree's root box. Keys only name the same cells, and
  // corner distances the same points, when both trees divide the same box.
  const std::vector<Leaf> expected = one_split_at_a_time(triangles, data->octree.root_bound());
  const auto leaves = data->octree.leaves();
  // Equal sizes are required first, so that index i is valid in both lists below.
  ASSERT_EQ(leaves.size(), expected.size());
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    ASSERT_EQ(leaves[i].key, expected[i].key) << i;
    // Values are compared exactly, without a tolerance, so both builds must arrive at identical
    // floats at each corner of a leaf.
    ASSERT_EQ(leaves[i].value, expected[i].value) << leaves[i].key.debug();
  }
}

// The name of each shape becomes the suffix of its test, so it must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Meshes, LevelRefinement,
                         testing::Values(Shape{"cube", test::VoxelShape{1, 1.0f, Eigen::Vector3f::Zero(), {true}}},
                                         Shape{"bowl", test::voxel_bowl()}),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvensim_sdf_cooking::builder
