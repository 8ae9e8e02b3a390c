#include "tarvensim_mesh_cooking/toolkit/single_convex.hpp"

#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "log_capture.hpp"

namespace tarvensim_mesh_cooking::toolkit::single_convex {
namespace {

using Points = std::vector<Eigen::Vector3f>;

CanonicalMesh mesh_of(Points vertices, std::string name = "m") {
  CanonicalMesh mesh;
  mesh.name = std::move(name);
  mesh.vertices = std::move(vertices);
  return mesh;
}

/// Corners of the unit cube followed by `interior` points strictly inside it.
Points cube_with_interior(std::size_t interior) {
  Points points;
  points.reserve(8 + interior);
  for (int k = 0; k < 8; ++k) points.emplace_back(k & 1, (k >> 1) & 1, (k >> 2) & 1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> inside(0.1f, 0.9f);
  for (std::size_t i = 0; i < interior; ++i) points.emplace_back(inside(rng), inside(rng), inside(rng));
  return points;
}

std::vector<std::string> warnings(test::LogCapture& log) {
  std::vector<std::string> messages;
  for (auto& line : log.take(tarven_log::Level::Warn)) {
    EXPECT_EQ(line.target, "tarvensim_mesh_cooking::toolkit::single_convex");
    messages.push_back(std::move(line.message));
  }
  return messages;
}

const Points kTetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(SingleConvex, TetrahedronGivesItsHullAndScaleDoublesIt) {
  auto& log = test::LogCapture::installed();
  for (const float factor : {1.0f, 2.0f}) {
    const auto outcome = build_single_convex_hull(mesh_of(kTetra), Eigen::Vector3f::Constant(factor));
    const auto* hull = std::get_if<Hull>(&outcome);
    ASSERT_NE(hull, nullptr);
    Points expected;
    for (const auto& p : kTetra) expected.push_back(p * factor);
    EXPECT_EQ(hull->hull.vertices(), expected);
    EXPECT_EQ(hull->hull.triangles().size(), 4u);
    EXPECT_EQ(hull->hull.bound().max, Eigen::Vector3f::Constant(factor));
  }
  EXPECT_TRUE(warnings(log).empty());
  // An absent scale is the unit scale.
  EXPECT_TRUE(std::holds_alternative<Hull>(build_single_convex_hull(mesh_of(kTetra), std::nullopt)));
}

struct BoxCase {
  const char* name;
  Points vertices;
  Eigen::Vector3f scale;
  Eigen::Vector3f lower;
  Eigen::Vector3f upper;
};

class BoxFallback : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxFallback, PadsTheThinAxisAndWarns) {
  auto& log = test::LogCapture::installed();
  const BoxCase& c = GetParam();
  const auto outcome = build_single_convex_hull(mesh_of(c.vertices, "thin"), c.scale);
  const auto* box = std::get_if<AabbFallback>(&outcome);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(warnings(log),
            std::vector<std::string>{"mesh \"thin\" has degenerate bounds; using AABB convex hull fallback"});
  EXPECT_EQ(box->hull.vertices().size(), 8u);
  EXPECT_EQ(box->hull.triangles().size(), 12u);
  EXPECT_EQ(box->hull.bound().min, c.lower);
  EXPECT_EQ(box->hull.bound().max, c.upper);
  // The box corners run x fastest, then y, then z.
  EXPECT_EQ(box->hull.vertices().front(), c.lower);
  EXPECT_EQ(box->hull.vertices().back(), c.upper);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, BoxFallback,
    testing::Values(BoxCase{"flat_square",
                            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                            Eigen::Vector3f::Ones(),
                            {0, 0, -0.0005f},
                            {1, 1, 0.0005f}},
                    BoxCase{"zero_x_scale", kTetra, {0, 1, 1}, {-0.0005f, 0, 0}, {0.0005f, 1, 1}},
                    BoxCase{"extent_just_at_limit",
                            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.001f}},
                            Eigen::Vector3f::Ones(),
                            {0, 0, 0},
                            {1, 1, 0.001f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SingleConvex, OverflowingScaleFailsInTheBoxStep) {
  auto& log = test::LogCapture::installed();
  // Coordinates that overflow to infinity, and finite coordinates whose extent does.
  const std::pair<Points, float> cases[] = {
      {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, std::numeric_limits<float>::max()},
      {{{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}}, 3e38f}};
  for (const auto& [vertices, factor] : cases) {
    const auto outcome = build_single_convex_hull(mesh_of(vertices, "big"), Eigen::Vector3f::Constant(factor));
    const auto* failed = std::get_if<Failed>(&outcome);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, "mesh \"big\" has invalid bounds");
    EXPECT_EQ(warnings(log),
              std::vector<std::string>{"mesh \"big\" has degenerate bounds; using AABB convex hull fallback"});
  }
}

// Finite coordinates whose extent squared overflows: the collision hull's face planes
// could not be formed, so the mesh is refused with its size.
TEST(SingleConvex, ExtentWhoseSquareOverflowsFails) {
  auto& log = test::LogCapture::installed();
  const auto outcome = build_single_convex_hull(mesh_of(kTetra, "huge"), Eigen::Vector3f::Constant(1e30f));
  const auto* failed = std::get_if<Failed>(&outcome);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->message,
            "mesh \"huge\" spans 1e30, whose square overflows a 32-bit float: no collision hull can be made");
  EXPECT_TRUE(warnings(log).empty());
}

TEST(SingleConvex, NoVertexWarnsAndFails) {
  auto& log = test::LogCapture::installed();
  const auto outcome = build_single_convex_hull(mesh_of({}, "empty"), std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Failed>(outcome));
  EXPECT_EQ(std::get<Failed>(outcome).message, "mesh \"empty\" has invalid bounds");
  EXPECT_EQ(warnings(log),
            std::vector<std::string>{"mesh \"empty\" has degenerate bounds; using AABB convex hull fallback"});
}

TEST(SingleConvex, VertexLimit) {
  auto& log = test::LogCapture::installed();
  CanonicalMesh mesh = mesh_of(cube_with_interior(kVertexLimit - 8), "many");
  const auto hulled = build_single_convex_hull(mesh, std::nullopt);
  const auto* hull = std::get_if<Hull>(&hulled);
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->hull.vertices().size(), 8u);
  EXPECT_TRUE(warnings(log).empty());

  mesh.vertices.emplace_back(0.5f, 0.5f, 0.5f);
  const auto boxed = build_single_convex_hull(mesh, std::nullopt);
  const auto* box = std::get_if<AabbFallback>(&boxed);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->hull.bound().max, Eigen::Vector3f::Ones());
  EXPECT_EQ(warnings(log),
            std::vector<std::string>{"mesh \"many\" has 1000001 vertices; using AABB convex hull fallback"});
}

TEST(SingleConvex, FaceLimitKeepsThePartialHullWithAWarning) {
  auto& log = test::LogCapture::installed();
  std::mt19937 rng(5);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  Points sphere;
  for (int i = 0; i < 12000; ++i) sphere.push_back(Eigen::Vector3f(normal(rng), normal(rng), normal(rng)).normalized());
  const auto outcome = build_single_convex_hull(mesh_of(sphere, "ball"), std::nullopt);
  ASSERT_TRUE(std::holds_alternative<Hull>(outcome));
  EXPECT_EQ(warnings(log), std::vector<std::string>{"single-convex for mesh \"ball\" state: FaceCountLimitHit"});
}

TEST(SingleConvex, PointSetHullAndConversion) {
  const auto built = build_convex_mesh(kTetra);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->second, ConvexHullConstructState::Success);
  EXPECT_EQ(built->first.indices.size(), 12u);
  const auto three = build_convex_mesh(Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_TRUE(three);
  EXPECT_EQ(three->second, ConvexHullConstructState::PointCountLessThanFour);

  // A trailing partial triangle is dropped; a bad index is reported by the hull check.
  const auto converted = convex_mesh_to_hull_data({kTetra, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 1}});
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->triangles().size(), 4u);
  const auto bad = convex_mesh_to_hull_data({kTetra, {0, 2, 1, 0, 1, 4}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "convex hull triangle 1 references vertex 4, but vertex count is 4");
  EXPECT_EQ(convex_mesh_to_hull_data({kTetra, {0, 1}}).error(), "convex hull must contain at least one triangle");
}

TEST(SingleConvex, AabbHullOfAMesh) {
  const auto box = build_aabb_convex_hull_data(mesh_of({{1, 2, 3}, {-1, 0, 5}}), {2, 1, 1});
  ASSERT_TRUE(box);
  EXPECT_EQ(box->bound().min, Eigen::Vector3f(-2, 0, 3));
  EXPECT_EQ(box->bound().max, Eigen::Vector3f(2, 2, 5));
  EXPECT_EQ(box->vertices()[1], Eigen::Vector3f(2, 0, 3));
  EXPECT_EQ(box->vertices()[2], Eigen::Vector3f(-2, 2, 3));
  EXPECT_EQ(build_aabb_convex_hull_data(mesh_of({}, "e"), Eigen::Vector3f::Ones()).error(),
            "mesh \"e\" has invalid bounds");
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::toolkit::single_convex
