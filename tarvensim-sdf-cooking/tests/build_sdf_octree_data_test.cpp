/*
 * Tests the path from a mesh to an octree of signed corner distances, along with the helpers that
 * scale the bound, drop degenerate triangles and split leaves. Fixture triangles are turned into a
 * MeshData, built, and the resulting leaves compared with an exact cube distance, a direct mesh
 * query or voxel membership. A shared checker walks the finished tree for its structural rules.
 * Failing inputs are compared both as error values and as message text, while broken preconditions
 * are expected to throw a Fault.
 */
#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "morton_octree/key.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_sdf_cooking/bvh/signed_distance.hpp"
#include "tarvensim_sdf_cooking_testing/mesh_fixtures.hpp"

namespace tarvensim_sdf_cooking::builder {
namespace {

using Eigen::Vector3f;
using velkora_scene_descriptor::mesh::MeshData;
using Vec3u = Eigen::Matrix<std::uint32_t, 3, 1>;
using morton_octree::error::MortonOctreeError;
using morton_octree::octree::MortonOctree;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// An indexed mesh made of the given triangles (three fresh vertices each).
MeshData indexed_mesh(const std::vector<bvh::Triangle>& triangles, std::string name = "") {
  MeshData mesh;
  mesh.name = std::move(name);
  // The triangle list is optional, so it has to be engaged before push_back can reach it. An empty
  // input therefore gives an engaged but empty list, not an unindexed mesh.
  mesh.triangles.emplace();
  for (const bvh::Triangle& t : triangles) {
    // Read before the insert, so it names the first of the three new vertices: the second triangle
    // gets base 3 and indices 3, 4, 5.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {t.a, t.b, t.c});
    mesh.triangles->push_back(Vec3u(base, base + 1, base + 2));
  }
  return mesh;
}

/// Exact signed distance to the box [0, 1]³.
float cube_distance(const Vector3f& p) {
  // q is negative on an axis where p lies between the faces. At the centre q is -0.5 on each axis,
  // so the norm is 0 and the result is -0.5; at (2, 2, 0.5) q is (1, 1, -0.5) and the result is
  // sqrt(2). Doubles keep the reference's own rounding far below the test tolerance.
  const Eigen::Vector3d half = Eigen::Vector3d::Constant(0.5);
  const Eigen::Vector3d q = (p.cast<double>() - half).cwiseAbs() - half;
  return static_cast<float>(q.cwiseMax(0.0).norm() + std::min(q.maxCoeff(), 0.0));
}

// Bit 2 of i picks x, bit 1 picks y and bit 0 picks z, so corner 5 is (max x, min y, max z). The
// tests index leaf.value with the same i, so this order must stay equal to the builder's.
Vector3f corner_of(const Aabb3& b, int i) {
  return {(i & 4) != 0 ? b.max.x() : b.min.x(), (i & 2) != 0 ? b.max.y() : b.min.y(),
          (i & 1) != 0 ? b.max.z() : b.min.z()};
}

Aabb3 bound_of(const MortonOctree<SdfCornerValues>& tree, const MortonKey& key) {
  // The result is dereferenced unchecked, so the key has to be valid for this tree.
  return *morton_octree::octree::leaf_bound(tree.root_bound(), tree.max_depth(), key);
}

/// Checks that the leaves tile the root box, that no face neighbour of a leaf is more
/// than one level deeper (every cell two levels deeper across each face is looked up),
/// and that every leaf touching a triangle has the full depth.
void expect_octree_invariants(const SdfOctreeData& data, const std::vector<bvh::Triangle>& triangles) {
  const auto& tree = data.octree;
  ASSERT_EQ(tree.max_depth(), kSdfMaxDepth);
  const std::vector<morton_octree::octree::MortonLeaf<SdfCornerValues>> copy(tree.leaves().begin(),
                                                                             tree.leaves().end());
  // from_leaves has to accept the tree's own leaves again; this is where the tiling is checked,
  // and the lookups further down rely on it.
  EXPECT_TRUE(MortonOctree<SdfCornerValues>::from_leaves(tree.root_bound(), kSdfMaxDepth, copy));

  const int finest = 1 << kSdfMaxDepth;
  for (const auto& leaf : tree.leaves()) {
    const int d = leaf.key.depth;
    // A leaf at one of the two deepest levels cannot have a neighbour two levels deeper, and the
    // shift for step would be negative there.
    if (d + 2 <= kSdfMaxDepth) {
      const auto coord = *morton_octree::key::grid_coord_from_key(leaf.key.prefix, leaf.key.depth, kSdfMaxDepth);
      const int size = 1 << (kSdfMaxDepth - d);    // leaf size in finest cells
      const int step = 1 << (kSdfMaxDepth - d - 2);  // size of a cell two levels deeper
      for (int axis = 0; axis < 3; ++axis) {
        for (const int side : {-1, 1}) {
          std::array<int, 3> base{static_cast<int>(coord[0]) * size, static_cast<int>(coord[1]) * size,
                                  static_cast<int>(coord[2]) * size};
          // Moves to the layer of step-sized cells just outside the chosen face. With size 4, step
          // 1 and grid coordinate 3, the leaf covers 12 to 15, so the low side looks at 11 and the
          // high side at 16.
          base[axis] += side < 0 ? -step : size;
          // Past the root box there is no neighbour to compare with.
          if (base[axis] < 0 || base[axis] >= finest) continue;
          const int u = (axis + 1) % 3;
          const int v = (axis + 2) % 3;
          // size is four times step, so 4 × 4 cells cover the whole face.
          for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
              std::array<int, 3> cell = base;
              cell[u] += i * step;
              cell[v] += j * step;
              // Looking up one finest cell per step-sized cell is enough. If a leaf two or more
              // levels deeper lay anywhere in that cell, the cell would be fully divided, and the
              // leaf at its lowest corner would be too deep as well.
              const auto code = *morton_octree::key::morton_code_from_grid(
                  static_cast<std::uint32_t>(cell[0]), static_cast<std::uint32_t>(cell[1]),
                  static_cast<std::uint32_t>(cell[2]), kSdfMaxDepth);
              const auto& neighbour = tree.leaves()[*tree.leaf_index_of_code(code)];
              ASSERT_LE(neighbour.key.depth, d + 1) << leaf.key.debug() << " next to " << neighbour.key.debug();
            }
          }
        }
      }
    }
    // The full-depth rule is checked in reverse: a leaf that stopped early must not touch a single
    // triangle.
    if (d < kSdfMaxDepth) {
      const Aabb3 box = bound_of(tree, leaf.key);
      for (const bvh::Triangle& t : triangles) ASSERT_FALSE(triangle_touches_cell(t, box)) << leaf.key.debug();
    }
  }
}

TEST(BuildSdfOctreeData, UnitCubeFieldAndShape) {
  const std::vector<bvh::Triangle> cube = test::unit_cube();
  const auto data = build_sdf_octree_data(indexed_mesh(cube), std::nullopt);
  ASSERT_TRUE(data) << data.error().message();
  const auto& tree = data->octree;

  EXPECT_EQ(data->mesh_bound, (Aabb3{Vector3f::Zero(), Vector3f::Ones()}));
  const Vector3f pad = Vector3f::Constant(0.1f);
  // The root reaches 0.1 beyond the unit cube on each side, so the surface does not lie on the
  // root's own boundary.
  EXPECT_EQ(tree.root_bound(), (Aabb3{-pad, Vector3f::Ones() + pad}));
  expect_octree_invariants(*data, cube);

  // The leaf around the centre may stay coarse because no triangle is near. All eight corners
  // being negative shows that it lies wholly inside the cube.
  const auto& centre = tree.leaves()[*tree.leaf_index_of_point(Vector3f(0.5f, 0.5f, 0.5f))];
  EXPECT_LT(centre.key.depth, kSdfMaxDepth);
  for (const float value : centre.value) EXPECT_LT(value, 0.0f);

  std::size_t outside_leaves = 0;
  for (const auto& leaf : tree.leaves()) {
    const Aabb3 box = bound_of(tree, leaf.key);
    for (int i = 0; i < 8; ++i) {
      ASSERT_NEAR(leaf.value[static_cast<std::size_t>(i)], cube_distance(corner_of(box, i)), 2e-6f)
          << leaf.key.debug() << " corner " << i;
    }
    // The comparisons are inclusive, so a leaf that merely shares a boundary point with the cube
    // counts as touching. Its corners may be 0, which is why the strictly positive check is kept
    // to the other leaves.
    const bool touches = (box.min.array() <= 1.0f).all() && (box.max.array() >= 0.0f).all();
    if (!touches) {
      ++outside_leaves;
      for (const float value : leaf.value) EXPECT_GT(value, 0.0f) << leaf.key.debug();
    }
  }
  // Without this the check on outside leaves could pass by never running.
  EXPECT_GT(outside_leaves, 0u);
}

TEST(BuildSdfOctreeData, ScaleGivesTheSameLeavesWithScaledDistances) {
  const MeshData mesh = indexed_mesh(test::unit_cube());
  const auto plain = build_sdf_octree_data(mesh, std::nullopt);
  const auto doubled = build_sdf_octree_data(mesh, Vector3f(2.0f, 2.0f, 2.0f));
  ASSERT_TRUE(plain && doubled);
  EXPECT_EQ(doubled->mesh_bound, (Aabb3{Vector3f::Zero(), Vector3f::Constant(2.0f)}));
  ASSERT_EQ(plain->octree.leaves().size(), doubled->octree.leaves().size());
  for (std::size_t i = 0; i < plain->octree.leaves().size(); ++i) {
    const auto& a = plain->octree.leaves()[i];
    const auto& b = doubled->octree.leaves()[i];
    ASSERT_EQ(a.key, b.key);
    // Exact equality is possible because multiplying by 2 changes only the exponent of a float. A
    // factor such as 3 would bring in rounding and need a tolerance.
    for (std::size_t c = 0; c < 8; ++c) ASSERT_EQ(b.value[c], 2.0f * a.value[c]);
  }
}

TEST(BuildSdfOctreeData, UnindexedVerticesFormConsecutiveTriangles) {
  const std::vector<bvh::Triangle> cube = test::unit_cube();
  MeshData soup = indexed_mesh(cube);
  // Dropping the index list makes the builder read the vertices in threes; the order already
  // matches, as indexed_mesh writes three fresh vertices per triangle.
  soup.triangles.reset();
  // This is vertex 37 after 12 × 3 = 36. It lies inside the cube, so it cannot widen the mesh
  // bound and change the leaves.
  soup.vertices.push_back(Vector3f(0.5f, 0.5f, 0.5f));  // a remainder vertex is ignored as a triangle
  const auto indexed = build_sdf_octree_data(indexed_mesh(cube), std::nullopt);
  const auto unindexed = build_sdf_octree_data(soup, std::nullopt);
  ASSERT_TRUE(indexed && unindexed);
  ASSERT_EQ(indexed->octree.leaves().size(), unindexed->octree.leaves().size());
  for (std::size_t i = 0; i < indexed->octree.leaves().size(); ++i) {
    EXPECT_EQ(indexed->octree.leaves()[i].key, unindexed->octree.leaves()[i].key);
    EXPECT_EQ(indexed->octree.leaves()[i].value, unindexed->octree.leaves()[i].value);
  }
}

/// A non-convex closed shape: corner signs follow voxel membership, and the octree keeps
/// its invariants.
TEST(BuildSdfOctreeData, NonConvexShapeSignsAndInvariants) {
  // An L-shaped block with a notch: 3 × 3 × 2 voxels minus two.
  test::VoxelShape shape{3, 1.0f, Vector3f(-1.0f, 0.5f, 2.0f), std::vector<bool>(27, false)};
  // Cells with x > 0 and y = 2 stay empty, as does the whole layer z = 2.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 2; ++z) shape.filled[static_cast<std::size_t>((x * 3 + y) * 3 + z)] = !(x > 0 && y > 1);
  // Empties cell (1, 1, 1), index 13. Filled cells remain below it and on three sides, which gives
  // the surface inward corners.
  shape.filled[static_cast<std::size_t>((1 * 3 + 1) * 3 + 1)] = false;
  const std::vector<bvh::Triangle> triangles = shape.surface();
  const auto data = build_sdf_octree_data(indexed_mesh(triangles), std::nullopt);
  ASSERT_TRUE(data) << data.error().message();
  expect_octree_invariants(*data, triangles);
  const bvh::SdfBuildBvh reference = bvh::SdfBuildBvh::make(triangles);
  for (const auto& leaf : data->octree.leaves()) {
    const Aabb3 box = bound_of(data->octree, leaf.key);
    for (int i = 0; i < 8; ++i) {
      const Vector3f p = corner_of(box, i);
      const float value = leaf.value[static_cast<std::size_t>(i)];
      // Exact equality holds only if the stored value comes from the same query at bit-identical
      // corner positions.
      ASSERT_EQ(value, bvh::signed_distance_to_mesh(p, reference));
      // Closer to the surface than this, rounding in the corner position or in contains could
      // decide the side, so the sign is not compared.
      if (std::abs(value) > 1e-4f) {
        ASSERT_EQ(value < 0.0f, shape.contains(p)) << p.transpose();
      }
    }
  }
}

TEST(BuildSdfOctreeData, InputErrors) {
  MeshData two_vertices;
  two_vertices.vertices = {Vector3f::Zero(), Vector3f::Ones()};
  MeshData empty_triangles = two_vertices;
  // An engaged but empty list must give the same error as two unindexed vertices, which are too
  // few for a triangle.
  empty_triangles.triangles.emplace();
  MeshData out_of_range;
  out_of_range.vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
  out_of_range.triangles = std::vector<Vec3u>{Vec3u(0, 1, 5)};
  MeshData second_out_of_range = out_of_range;
  // Triangle 0 is valid and triangle 1 has two bad indices. The expected error names 7, found at
  // b, and not 5, found at c.
  second_out_of_range.triangles = std::vector<Vec3u>{Vec3u(0, 1, 2), Vec3u(0, 7, 5)};
  std::vector<bvh::Triangle> nan_second = test::unit_cube();
  nan_second[1].b.y() = kNaN;
  std::vector<bvh::Triangle> inf_fifth = test::unit_cube();
  inf_fifth[4].c.x() = kInf;
  // Both triangles have a real area, so they are not degenerate themselves; it is the zero extent
  // in z that has to be reported.
  std::vector<bvh::Triangle> flat = {{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
                                     {Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)}};
  // The side of 4 matters: 4 × 1e38 exceeds the largest float, about 3.4e38, and becomes infinite,
  // while a unit cube would stay finite under the same scale.
  const std::vector<bvh::Triangle> big_cube = test::VoxelShape{1, 4.0f, Vector3f::Zero(), {true}}.surface();
  const Vector3f p(0.3f, 0.3f, 0.3f);
  // Each triangle repeats a vertex and has no area. The vertices still span the unit cube, so the
  // failure comes from having no usable triangle and not from a flat bound. The first index is the
  // one expected in the error.
  std::vector<bvh::Triangle> collapsed = {{p, p, p}, {p, Vector3f(1, 1, 1), p}, {Vector3f::Zero(), p, p}};

  struct Case {
    const char* name;
    MeshData mesh;
    std::optional<Vector3f> scale;
    SdfBuildError expected;
    const char* message;
  };
  const Case cases[] = {
      {"no vertices", MeshData{}, std::nullopt, NoVertices{}, "SDF mesh has no vertices"},
      {"two vertices", two_vertices, std::nullopt, NoTriangles{}, "SDF mesh has no triangles"},
      {"empty triangle list", empty_triangles, std::nullopt, NoTriangles{}, "SDF mesh has no triangles"},
      {"index out of range", out_of_range, std::nullopt, TriangleIndexOutOfRange{0, 5, 4},
       "SDF mesh triangle 0 references vertex 5, but vertex count is 4"},
      {"first bad index in a, b, c order", second_out_of_range, std::nullopt, TriangleIndexOutOfRange{1, 7, 4},
       "SDF mesh triangle 1 references vertex 7, but vertex count is 4"},
      {"NaN coordinate", indexed_mesh(nan_second), std::nullopt, NonFiniteTriangle{1},
       "SDF mesh triangle 1 has non-finite vertex coordinates"},
      {"infinite coordinate", indexed_mesh(inf_fifth), std::nullopt, NonFiniteTriangle{4},
       "SDF mesh triangle 4 has non-finite vertex coordinates"},
      {"infinite after scaling", indexed_mesh(big_cube), Vector3f(1.0f, 1e38f, 1.0f),
       NonFiniteTriangle{0}, "SDF mesh triangle 0 has non-finite vertex coordinates"},
      {"only collapsed triangles", indexed_mesh(collapsed), std::nullopt, DegenerateTriangle{0},
       "SDF mesh triangle 0 is degenerate"},
      {"flat mesh", indexed_mesh(flat), std::nullopt, DegenerateMeshBound{},
       "SDF octree mesh bound must have positive size on every axis"},
      {"zero scale on an axis", indexed_mesh(test::unit_cube()), Vector3f(1.0f, 1.0f, 0.0f), DegenerateMeshBound{},
       "SDF octree mesh bound must have positive size on every axis"},
  };
  // The error value and its text are compared separately, so a changed message cannot hide behind
  // a correct error type, or the reverse.
  for (const Case& c : cases) {
    const auto result = build_sdf_octree_data(c.mesh, c.scale);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
    EXPECT_EQ(result.error().message(), c.message) << c.name;
  }
}

TEST(BuildSdfOctreeData, CollapsedTrianglesAreSkippedWithOneWarning) {
  auto& capture = test::WarningCapture::installed();
  std::vector<bvh::Triangle> triangles = test::unit_cube();
  const Vector3f p(0.5f, 0.5f, 0.5f);
  // These follow the 12 cube triangles and so have indices 12 to 21. All ten are counted, but the
  // sample in the message ends after eight, at 19. They lie inside the cube and leave its bound
  // unchanged.
  for (int i = 0; i < 10; ++i) triangles.push_back({p, p, Vector3f(0.5f, 0.5f, 0.6f)});

  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"cube", "SDF mesh 'cube' skipped 10 degenerate triangles during SDF build; sample triangle indices: "
               "[12, 13, 14, 15, 16, 17, 18, 19]"},
      {"", "SDF mesh skipped 10 degenerate triangles during SDF build; sample triangle indices: "
           "[12, 13, 14, 15, 16, 17, 18, 19]"},
  };
  for (const Case& c : cases) {
    const auto data = build_sdf_octree_data(indexed_mesh(triangles, c.name), std::nullopt);
    ASSERT_TRUE(data) << data.error().message();
    EXPECT_EQ(data->mesh_bound, (Aabb3{Vector3f::Zero(), Vector3f::Ones()}));
    const auto warnings = capture.take();
    // The capture is shared by both rounds, so a count of 1 in the second one also requires that
    // the first warning is not returned again.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "tarvensim_sdf_cooking::builder");
    EXPECT_EQ(warnings[0].message, c.expected);
  }
}

TEST(PushNonDegenerateTriangle, AreaThresholdAndSamples) {
  // Right triangles with legs 1 and 2·area: area exactly 2^-23 is degenerate, the next
  // representable leg above it is kept.
  const float leg = 2.0f * 1.1920929e-7f;
  std::vector<bvh::Triangle> kept;
  std::size_t count = 0;
  std::vector<std::size_t> samples;
  const bvh::Triangle at_threshold{Vector3f::Zero(), Vector3f(1, 0, 0), Vector3f(0, leg, 0)};
  const bvh::Triangle above{Vector3f::Zero(), Vector3f(1, 0, 0), Vector3f(0, std::nextafter(leg, 1.0f), 0)};
  // A true result does not mean that the triangle was kept: the degenerate ones return true as
  // well and only raise the count. The sample list stops growing at eight entries while the count
  // goes on to 10.
  for (std::size_t i = 0; i < 10; ++i) ASSERT_TRUE(push_non_degenerate_triangle(kept, count, samples, i, at_threshold));
  ASSERT_TRUE(push_non_degenerate_triangle(kept, count, samples, 10, above));
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(samples, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(kept.size(), 1u);
}

TEST(ScaledMeshBound, ScalesAndRejectsDegenerateExtents) {
  const std::vector<Vector3f> vertices = {Vector3f(1, 2, 3), Vector3f(-1, 0, 5), Vector3f(0, 4, 4)};
  // A negative factor swaps the ends of an axis: x values 1, -1 and 0 become -2, 2 and 0. The
  // bound must still come out with min below max, here -2 to 2.
  const auto mirrored = scaled_mesh_bound(vertices, Vector3f(-2.0f, 1.0f, 1.0f));
  ASSERT_TRUE(mirrored);
  EXPECT_EQ(*mirrored, (Aabb3{Vector3f(-2, 0, 3), Vector3f(2, 4, 5)}));
  // Both ends are finite, but the extent of 6e38 overflows to infinity, so the bound is rejected
  // just like one with zero extent.
  const std::vector<Vector3f> huge = {Vector3f(-3e38f, 0, 0), Vector3f(3e38f, 1, 1)};
  EXPECT_EQ(scaled_mesh_bound(huge, std::nullopt).error(), SdfBuildError(DegenerateMeshBound{}));
  EXPECT_EQ(scaled_mesh_bound(vertices, Vector3f(1.0f, 0.0f, 1.0f)).error(), SdfBuildError(DegenerateMeshBound{}));
  // An empty vertex list is a broken precondition here and throws, whereas build_sdf_octree_data
  // reports it as the NoVertices error.
  EXPECT_THROW((void)scaled_mesh_bound({}, std::nullopt), tarven_utils::Fault);
}

TEST(SplitLeafWithSdf, OctreeErrorsCarryTheOctreeMessage) {
  const bvh::SdfBuildBvh bvh = bvh::SdfBuildBvh::make(test::unit_cube());
  SdfBuildContext context(bvh);
  const Aabb3 root{Vector3f::Zero(), Vector3f::Ones()};
  // With a maximum depth of 0 the root leaf is already as deep as allowed, so splitting index 0
  // has to fail.
  auto shallow = *SdfOctreeBuilder::with_root(root, 0, SdfCornerValues{});
  const auto at_max = split_leaf_with_sdf(shallow, 0, context);
  ASSERT_FALSE(at_max);
  EXPECT_EQ(at_max.error().message(),
            "Morton octree error: " +
                MortonOctreeError(morton_octree::error::CannotSplitMaxDepth{MortonKey::root(), 0}).message());
  // The tree holds one leaf, so index 1 is the first one past the end.
  const auto past_end = split_leaf_with_sdf(shallow, 1, context);
  ASSERT_FALSE(past_end);
  EXPECT_EQ(past_end.error().message(),
            "Morton octree error: " + MortonOctreeError(morton_octree::error::LeafIndexOutOfBounds{1, 1}).message());
  // Neither failed call may have replaced or added a leaf.
  EXPECT_EQ(shallow.leaves().size(), 1u);
}

TEST(SplitLeafWithSdf, ChildrenGetTheirTrianglesAndCornerDistances) {
  const std::vector<bvh::Triangle> cube = test::unit_cube();
  const bvh::SdfBuildBvh bvh = bvh::SdfBuildBvh::make(cube);
  SdfBuildContext context(bvh);
  const Aabb3 root{Vector3f::Constant(-0.1f), Vector3f::Constant(1.1f)};
  // The root's corner values are mere placeholders; the split has to compute those of the children
  // itself.
  auto builder = *SdfOctreeBuilder::with_root(root, kSdfMaxDepth, SdfCornerValues{});
  const auto children = split_leaf_with_sdf(builder, 0, context);
  ASSERT_TRUE(children);
  // The eight children take the place of the only leaf, so they occupy indices 0 to 7.
  EXPECT_EQ(*children, (std::array<std::size_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (const std::size_t i : *children) {
    const auto& leaf = builder.leaf(i);
    const Aabb3 box = *morton_octree::octree::leaf_bound(root, kSdfMaxDepth, leaf.key);
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(leaf.value[static_cast<std::size_t>(c)], bvh::signed_distance_to_mesh(corner_of(box, c), bvh));
    }
    std::vector<std::size_t> expected;
    for (std::size_t t = 0; t < cube.size(); ++t) {
      // Testing the triangles in ascending order makes the comparison below cover order as well as
      // content: the record must list its indices ascending and without duplicates.
      if (triangle_touches_cell(cube[t], box)) expected.push_back(t);
    }
    const auto& record = context.cell_triangle_overlap(leaf.key, box, root, kSdfMaxDepth);
    EXPECT_EQ(record.triangles, expected) << leaf.key.debug();
    EXPECT_EQ(record.non_empty, !expected.empty());
  }
}

TEST(SdfBuildContext, CellRecordsDeriveFromParentsAndBadKeysFault) {
  const std::vector<bvh::Triangle> cube = test::unit_cube();
  const bvh::SdfBuildBvh bvh = bvh::SdfBuildBvh::make(cube);
  const Aabb3 root{Vector3f::Constant(-0.1f), Vector3f::Constant(1.1f)};
  for (const std::uint64_t prefix : {0ull, 7ull, 100ull, 255ull, 511ull}) {
    // Each key gets a new context, so its depth 3 record is requested without any parent having
    // been requested first. Depth 3 has 8³ = 512 cells, which makes 511 the last valid prefix.
    SdfBuildContext context(bvh);
    const MortonKey key{prefix, 3};
    const Aabb3 box = *morton_octree::octree::leaf_bound(root, kSdfMaxDepth, key);
    std::vector<std::size_t> expected;
    for (std::size_t t = 0; t < cube.size(); ++t) {
      if (triangle_touches_cell(cube[t], box)) expected.push_back(t);
    }
    EXPECT_EQ(context.cell_triangle_overlap(key, box, root, kSdfMaxDepth).triangles, expected) << prefix;
  }
  SdfBuildContext context(bvh);
  // At depth 0 the only cell is the root with prefix 0, so prefix 5 is not a valid key and must
  // throw.
  EXPECT_THROW(context.cell_triangle_overlap(MortonKey{5, 0}, root, root, kSdfMaxDepth), tarven_utils::Fault);
  // The centre is 0.5 from each face, a value that floats hold exactly, so no tolerance is needed.
  EXPECT_EQ(context.signed_distance_at_corner(Vector3f(0.5f, 0.5f, 0.5f)), -0.5f);
}

}  // namespace
}  // namespace tarvensim_sdf_cooking::builder
