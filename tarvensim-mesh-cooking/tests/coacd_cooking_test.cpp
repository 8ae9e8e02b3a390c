/*
 * Checks how the result of a CoACD convex decomposition becomes runtime hulls, how the input mesh
 * is prepared for it, and what gets logged on the way. The hull tests start from small tetrahedra,
 * damage them or vary their number, and compare both the returned value and the exact warning
 * text. Log lines come from one process-wide capture that is emptied by each read, so the order of
 * calls and reads decides which lines an expectation sees.
 */
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "tarvensim_mesh_cooking/toolkit/coacd.hpp"

namespace tarvensim_mesh_cooking::toolkit::coacd {
namespace {

using test::LogCapture;
using tarven_log::Level;

// A warning with the right text but logged under another target still fails, because warnings()
// compares each line with this value.
constexpr std::string_view kTarget = "tarvensim_mesh_cooking::toolkit::coacd";

// Right-angled corner with unit legs whose lowest x is the offset, so the bound of a converted
// hull tells which part it came from.
ConvexMeshPart tetrahedron(double offset) {
  return {{{offset, 0, 0}, {offset + 1, 0, 0}, {offset, 1, 0}, {offset, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
}

// Part k starts at x = 2k and is one unit wide, which leaves a gap between neighbours. A count of
// zero gives a successful result with no parts, which is a different case from a failed
// decomposition.
DecomposeResult result_of(std::size_t part_count) {
  DecomposeResult result;
  for (std::size_t k = 0; k < part_count; ++k) result.parts.push_back(tetrahedron(2.0 * static_cast<double>(k)));
  result.part_count = part_count;
  return result;
}

// Reading drains the capture: take() drops lines of other levels too, so a second call returns
// only what was logged in between. The target check is non-fatal, so the texts are still returned
// for comparison.
std::vector<std::string> warnings(LogCapture& capture) {
  std::vector<std::string> texts;
  for (const auto& line : capture.take(Level::Warn)) {
    EXPECT_EQ(line.target, kTarget);
    texts.push_back(line.message);
  }
  return texts;
}

TEST(HullsWithinBudget, AcceptsUpToTheBudgetAndFallsBackAbove) {
  // Common start of both over-budget messages; the cases append the part count and the budget.
  const std::string over = "CoACD decomposition for mesh asset \"box.obj\" submesh \"box.obj#0\" produced ";
  const struct {
    std::size_t parts;
    std::size_t budget;
    std::vector<std::string> warnings;
  } cases[] = {
      {64, 64, {}},
      {1, 64, {}},
      {65, 64, {over + "65 parts, exceeding runtime budget 64; using single-convex fallback"}},
      {1, 0, {over + "1 parts, exceeding runtime budget 0; using single-convex fallback"}},
      {0, 64, {"CoACD decomposition returned no convex parts for mesh asset \"box.obj\" submesh \"box.obj#0\""}},
  };
  // Fetching the capture also discards lines left by earlier tests in the same process.
  LogCapture& capture = LogCapture::installed();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parts << " parts, budget " << c.budget);
    // The mesh id 7 appears in none of the expected texts here; the failure message of the next
    // test is the one that prints it.
    const auto hulls = hulls_within_budget(7, "box.obj#0", "box.obj", result_of(c.parts), c.budget);
    EXPECT_EQ(warnings(capture), c.warnings);
    // An expected warning also means that no hulls come back, so there is nothing further to
    // inspect. A budget equal to the part count, 64 of 64, is still accepted without a warning.
    if (!c.warnings.empty()) {
      EXPECT_FALSE(hulls.has_value());
      continue;
    }
    ASSERT_TRUE(hulls.has_value());
    ASSERT_EQ(hulls->size(), c.parts);
    // Parts keep their order: part k sits at x = 2k.
    EXPECT_EQ(hulls->back().bound().min.x(), 2.0f * static_cast<float>(c.parts - 1));
  }
}

TEST(HullsWithinBudget, ReportsTheDecompositionError) {
  LogCapture& capture = LogCapture::installed();
  // 1.5 lies above the limit of 1.0 that holds while real_metric is off, and the warning must
  // carry the text of this inner error.
  const std::expected<DecomposeResult, CoACDError> failed =
      std::unexpected(CoACDError{tarvensim_coacd::InvalidThreshold{1.5}});
  // The quote and the backslash in the names check escaping: a"b has to be logged as a\"b, and the
  // single backslash in the path as two.
  EXPECT_FALSE(hulls_within_budget(3, "a\"b", "dir\\m.obj", failed, 64).has_value());
  EXPECT_EQ(warnings(capture),
            std::vector<std::string>{
                "CoACD decomposition failed for mesh asset \"dir\\\\m.obj\" submesh \"a\\\"b\" (mesh id 3): threshold "
                "must be finite and positive, and <= 1.0 unless real_metric is enabled, got 1.5"});
}

TEST(HullsWithinBudget, OneBadPartRejectsTheWholeDecomposition) {
  LogCapture& capture = LogCapture::installed();
  DecomposeResult result = result_of(3);
  // Each part has four vertices, so index 9 is out of range. Only the middle part is damaged, yet
  // the valid parts 0 and 2 must not be returned on their own.
  result.parts[1].triangles[2] = {0, 3, 9};
  EXPECT_FALSE(hulls_within_budget(1, "m", "src", result, 64).has_value());
  EXPECT_EQ(warnings(capture), std::vector<std::string>{
                                   "CoACD output for mesh asset \"src\" submesh \"m\" cannot be converted: convex hull "
                                   "triangle 2 references vertex 9, but vertex count is 4"});
}

TEST(CoacdPartToHullData, NarrowsToSinglePrecision) {
  ConvexMeshPart part = tetrahedron(0.0);
  // 0.1 has no exact binary form, so its double and float values differ; the hull has to hold the
  // float nearest to it.
  part.vertices[1] = {0.1, 0, 0};
  const auto hull = coacd_part_to_hull_data(part);
  ASSERT_TRUE(hull.has_value()) << hull.error();
  EXPECT_EQ(hull->vertices()[1].x(), 0.1f);
  EXPECT_EQ(hull->triangles(), (std::vector<convex::Triangle>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}));

  // Past the single-precision range the coordinate turns infinite and the hull is refused.
  part.vertices[3] = {0, 0, 1e300};
  const auto overflow = coacd_part_to_hull_data(part);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error(), "convex hull vertex 3 contains non-finite coordinates");
}

TEST(DecompositionInput, ScalesACopyOfTheMesh) {
  CanonicalMesh mesh;
  mesh.name = "m.obj#0";
  // With the scale (2, -1, 0.5) used below, the first vertex (1, 2, 3) becomes (2, -2, 1.5).
  mesh.vertices = {{1, 2, 3}, {0, 1, 0}, {1, 0, 0}};
  mesh.triangles = {{0, 1, 2}};
  const MeshData unscaled = decomposition_input(mesh, std::nullopt);
  EXPECT_EQ(unscaled.name, "m.obj#0");
  EXPECT_EQ(unscaled.vertices, mesh.vertices);
  ASSERT_TRUE(unscaled.triangles.has_value());
  EXPECT_EQ(*unscaled.triangles, mesh.triangles);
  // The negative y factor mirrors the mesh, but the triangles are expected with the same indices
  // in the same order.
  const MeshData scaled = decomposition_input(mesh, Eigen::Vector3f(2, -1, 0.5f));
  EXPECT_EQ(scaled.vertices[0], Eigen::Vector3f(2, -2, 1.5f));
  EXPECT_EQ(*scaled.triangles, mesh.triangles);
}

TEST(AnnounceLargeInput, WarnsFromOneHundredThousandVertices) {
  LogCapture& capture = LogCapture::installed();
  MeshData input;
  input.name = "big#0";
  // One vertex below the threshold, 99999, must stay silent; the vertex added later reaches 100000
  // and triggers the warning, so the limit is inclusive.
  input.vertices.assign(kLargeInputVertexCount - 1, Eigen::Vector3f::Zero());
  announce_large_input("big", input);
  EXPECT_TRUE(warnings(capture).empty());
  input.vertices.emplace_back(Eigen::Vector3f::Zero());
  announce_large_input("big", input);
  EXPECT_EQ(warnings(capture), std::vector<std::string>{"CoACD decomposition input for mesh asset \"big\" submesh "
                                                        "\"big#0\" has 100000 vertices; this may take a while, please "
                                                        "wait"});
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::toolkit::coacd
