/*
 * Checks the validation and bounds of convex hull data, and how prepared collision artifacts store
 * hulls and refer to them by index. The first tests pass vertices and triangles to the hull
 * factory and compare its error or the resulting bound. The last one fills a single artifact store
 * step by step, so its expected indices depend on the order of the insertions.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tarvensim_mesh_cooking/convex.hpp"
#include "tarvensim_mesh_cooking/pipeline/artifact.hpp"

namespace tarvensim_mesh_cooking {
namespace {

using convex::ConvexHullData;
using convex::Triangle;
using Points = std::vector<Eigen::Vector3f>;

const Points kTetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Triangle> kTetraTriangles{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

// The result is unwrapped without a check because the scaled tetrahedron is valid for the sizes
// used. Its upper bound is (size, size, size), which lets a test recognise a hull in a list.
ConvexHullData tetra(float size = 1.0f) {
  Points scaled;
  for (const auto& p : kTetra) scaled.push_back(p * size);
  return *ConvexHullData::create(scaled, kTetraTriangles);
}

TEST(ConvexHullData, ErrorsInCheckOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Points vertices;
    std::vector<Triangle> triangles;
    std::string message;
  };
  // Several inputs break more than one rule, which pins the order of the checks. The third has a
  // NaN in vertex 1 and bad indices 3 and 9 in triangle 2; the index error wins, and it names 3,
  // the first bad one.
  const Case cases[] = {
      {"both empty", {}, {}, "convex hull must contain at least one vertex"},
      {"no triangle", kTetra, {}, "convex hull must contain at least one triangle"},
      {"index before finiteness",
       {{0, 0, 0}, {1, nan, 0}, {0, 1, 0}},
       {{0, 1, 2}, {0, 1, 2}, {0, 3, 9}},
       "convex hull triangle 2 references vertex 3, but vertex count is 3"},
      {"non-finite", {{0, 0, 0}, {1, 0, 0}, {0, 1, std::numeric_limits<float>::infinity()}}, {{0, 1, 2}},
       "convex hull vertex 2 contains non-finite coordinates"},
      {"one point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{0, 1, 2}}, "convex hull vertices produce a zero-sized bound"},
  };
  for (const Case& c : cases) {
    const auto made = ConvexHullData::create(c.vertices, c.triangles);
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error().message(), c.message) << c.name;
  }
}

TEST(ConvexHullData, FlatHullsAndFarUnusedVerticesAreAccepted) {
  // Zero thickness along one axis is allowed; only a hull whose points all coincide is refused as
  // zero-sized.
  const auto flat = ConvexHullData::create({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->bound().min, Eigen::Vector3f(0, 0, 0));
  EXPECT_EQ(flat->bound().max, Eigen::Vector3f(1, 1, 0));
  Points with_far = kTetra;
  // No triangle uses this vertex, yet it is kept and widens the bound: min y drops to -5, max x
  // grows to 100 and max z to 2.
  with_far.emplace_back(100, -5, 2);
  const auto far = ConvexHullData::create(with_far, kTetraTriangles);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->bound().min, Eigen::Vector3f(0, -5, 0));
  EXPECT_EQ(far->bound().max, Eigen::Vector3f(100, 1, 2));
  EXPECT_EQ(far->vertices(), with_far);
  EXPECT_EQ(far->triangles(), kTetraTriangles);
}

TEST(PreparedCollisionArtifacts, InstancesIndexTheHullList) {
  using namespace pipeline::artifact;
  PreparedCollisionArtifacts artifacts;
  // The returned number is the position in the instance list, not in the hull list. The two agree
  // for the first instances only because each of these adds one hull.
  EXPECT_EQ(artifacts.insert_single_convex_instance(1, tetra()), 0u);
  EXPECT_EQ(artifacts.insert_aabb_fallback_instance(2, tetra(2)), 1u);
  std::vector<ConvexHullData> parts{tetra(3), tetra(4), tetra(5)};
  // Three hulls form one instance, so the call returns 2 while the hull list grows from two to
  // five entries.
  EXPECT_EQ(artifacts.insert_convex_decomposition_instance(3, std::move(parts)), 2u);
  ASSERT_EQ(artifacts.hulls.size(), 5u);
  EXPECT_EQ(artifacts.hulls[4].bound().max, Eigen::Vector3f(5, 5, 5));
  ASSERT_EQ(artifacts.instances.size(), 3u);
  EXPECT_EQ(artifacts.instances[0], PreparedCollisionInstance(SingleConvex{0}));
  EXPECT_EQ(artifacts.instances[1], PreparedCollisionInstance(AabbFallback{1}));
  // The range is half-open: hulls 2, 3 and 4 belong to this instance, and 5 is one past the last.
  EXPECT_EQ(artifacts.instances[2], PreparedCollisionInstance(ConvexDecomposition{2, 5}));

  // An instance without hulls is refused, and the failed call must leave both lists at their
  // former size.
  const auto empty = artifacts.insert_convex_decomposition_instance(9, {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(),
            "invalid cooked convex hulls for mesh id 9: prepared hull range must contain at least one convex hull");
  EXPECT_EQ(artifacts.hulls.size(), 5u);
  EXPECT_EQ(artifacts.instances.size(), 3u);

  const pipeline::key::MeshUsageKey usage{{}, "bunny", false};
  artifacts.insert_name_instance_ids(usage, {0, 2});
  // A second insert under the same key replaces the earlier ids instead of adding to them, so {0,
  // 2} is gone afterwards.
  artifacts.insert_name_instance_ids(usage, {1});
  EXPECT_EQ(artifacts.usage_instance_ids.at(usage), (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace tarvensim_mesh_cooking
