/*
 * Runs cook_convex_decomposition on a unit cube and checks both the hulls and the exact warnings.
 * The fallback cases are an invalid setting, an exceeded budget and a large input with a bad
 * setting. All tests read one shared log capture, so each takes its warnings out before it ends.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "tarvensim_coacd_testing/fixtures.hpp"
#include "tarvensim_mesh_cooking/toolkit/coacd.hpp"

namespace tarvensim_mesh_cooking::toolkit::coacd {
namespace {

using test::LogCapture;
using tarven_log::Level;

// Builds the canonical mesh directly from the fixture's corners and faces, with no normals,
// texture coordinates or tangents.
CanonicalMesh cube(std::string name) {
  CanonicalMesh mesh;
  mesh.name = std::move(name);
  for (int i = 0; i < 8; ++i) mesh.vertices.push_back(tarvensim_coacd_testing::unit_cube_corner(i));
  for (const auto& f : tarvensim_coacd_testing::unit_cube_faces) mesh.triangles.push_back({f[0], f[1], f[2]});
  return mesh;
}

using tarvensim_coacd_testing::small_search;

std::vector<std::string> warnings(LogCapture& capture) {
  std::vector<std::string> texts;
  for (const auto& line : capture.take(Level::Warn)) texts.push_back(line.message);
  return texts;
}

TEST(CookConvexDecomposition, ScaledCubeGivesHullsWithinTheScaledBox) {
  LogCapture& capture = LogCapture::installed();
  // The scale turns the unit cube into a 2 by 3 by 4 box. The hulls may overshoot it by 0.1 on
  // each side, because decomposition only approximates the surface.
  const auto hulls = cook_convex_decomposition(4, cube("c.obj#0"), Eigen::Vector3f(2, 3, 4), "c.obj", small_search(), 64);
  ASSERT_TRUE(hulls.has_value());
  ASSERT_FALSE(hulls->empty());
  EXPECT_TRUE(warnings(capture).empty());
  for (const auto& hull : *hulls) {
    EXPECT_TRUE((hull.bound().max.array() <= Eigen::Array3f(2.1f, 3.1f, 4.1f)).all());
    EXPECT_TRUE((hull.bound().min.array() >= -0.1f).all());
  }
}

TEST(CookConvexDecomposition, InvalidSettingsFallBackWithTheLibraryText) {
  LogCapture& capture = LogCapture::installed();
  CoACDConfig config = small_search();
  // 1.5 is above the limit of 1.0 that holds unless real_metric is enabled. The library's own text
  // must reach the log unchanged, after the mesh names and id.
  config.threshold = 1.5;
  EXPECT_FALSE(cook_convex_decomposition(9, cube("c.obj#0"), std::nullopt, "c.obj", config, 64).has_value());
  EXPECT_EQ(warnings(capture), std::vector<std::string>{"CoACD decomposition failed for mesh asset \"c.obj\" submesh "
                                                        "\"c.obj#0\" (mesh id 9): threshold must be finite and "
                                                        "positive, and <= 1.0 unless real_metric is enabled, got 1.5"});
}

TEST(CookConvexDecomposition, BudgetZeroFallsBackAfterDecomposing) {
  LogCapture& capture = LogCapture::installed();
  // Any part at all exceeds a budget of 0. The number of parts is up to the library, so only the
  // text around it is compared.
  EXPECT_FALSE(cook_convex_decomposition(1, cube("c#0"), std::nullopt, "c", small_search(), 0).has_value());
  const auto lines = warnings(capture);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("CoACD decomposition for mesh asset \"c\" submesh \"c#0\" produced "));
  EXPECT_TRUE(lines[0].ends_with(" parts, exceeding runtime budget 0; using single-convex fallback"));
}

TEST(CookConvexDecomposition, LargeInputIsAnnouncedBeforeTheCall) {
  LogCapture& capture = LogCapture::installed();
  CanonicalMesh mesh = cube("big#0");
  // Pads the cube with vertices no triangle uses, up to exactly the threshold, which is enough to
  // be announced.
  mesh.vertices.resize(kLargeInputVertexCount, Eigen::Vector3f::Zero());
  CoACDConfig config = small_search();
  config.prep_resolution = 4;  // fails before the library runs
  EXPECT_FALSE(cook_convex_decomposition(2, mesh, std::nullopt, "big", config, 64).has_value());
  // The order matters: the announcement must come first, and it must appear even though the
  // decomposition then fails.
  EXPECT_EQ(warnings(capture),
            (std::vector<std::string>{
                "CoACD decomposition input for mesh asset \"big\" submesh \"big#0\" has 100000 vertices; this may "
                "take a while, please wait",
                "CoACD decomposition failed for mesh asset \"big\" submesh \"big#0\" (mesh id 2): prep_resolution "
                "must be in [5, 1000], got 4"}));
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::toolkit::coacd
