/*
 * Exercises the decomposition at two depths: decompose_convex with its checks and typed results,
 * and the flat C-style calls that hand errors back as text. The convex tests share one cube and
 * the small_search settings. The flat tests pass raw arrays and must release every message they
 * receive.
 */
#include <array>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_coacd/decompose.hpp"
#include "tarvensim_coacd/flat_call.hpp"
#include "tarvensim_coacd/native_call.hpp"
#include "tarvensim_coacd_testing/fixtures.hpp"

namespace tarvensim_coacd {
namespace {

using Vec3u = velkora_scene_descriptor::mesh::binary_mesh_deser::Vec3u;

// A closed unit cube, outward triangles.
MeshData cube() {
  MeshData mesh;
  mesh.name = "cube";
  // Corners are added in index order, because the face table refers to them by position.
  for (int i = 0; i < 8; ++i) mesh.vertices.push_back(tarvensim_coacd_testing::unit_cube_corner(i));
  std::vector<Vec3u> triangles;
  for (const auto& f : tarvensim_coacd_testing::unit_cube_faces) triangles.push_back({f[0], f[1], f[2]});
  mesh.triangles = std::move(triangles);
  return mesh;
}

using tarvensim_coacd_testing::small_search;

TEST(DecomposeConvex, AConvexMeshGivesClosedPartsWithTheirSizes) {
  MeshData mesh = cube();
  // No face uses this ninth vertex. Together with the extra triangle below it makes the input
  // counts 9 and 13 instead of 12 triangles and 8 corners, showing that they are taken before any
  // filtering.
  mesh.vertices.emplace_back(0.5f, 0.5f, 0.5f);
  mesh.triangles->push_back({0, 0, 1});  // degenerate: dropped, but counted
  const auto result = decompose_convex(mesh, small_search());
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->input_vertex_count, 9u);
  EXPECT_EQ(result->input_triangle_count, 13u);
  ASSERT_GE(result->part_count, 1u);
  // Both sizes are asserted first, since the loop uses one index for parts and part_sizes.
  ASSERT_EQ(result->parts.size(), result->part_count);
  ASSERT_EQ(result->part_sizes.size(), result->part_count);
  for (std::size_t k = 0; k < result->parts.size(); ++k) {
    const ConvexMeshPart& part = result->parts[k];
    EXPECT_EQ(result->part_sizes[k], (PartSize{part.vertices.size(), part.triangles.size()}));
    // A closed solid needs at least four corners, as in a tetrahedron.
    EXPECT_GE(part.vertices.size(), 4u);
    for (const auto& triangle : part.triangles) {
      // Indices are local to the part, so each must be below that part's own vertex count.
      for (const std::uint32_t index : triangle) EXPECT_LT(index, part.vertices.size());
    }
    // Every part stays inside the cube (with a little slack for the surface rebuild).
    for (const auto& v : part.vertices) {
      for (const double c : v) {
        EXPECT_GE(c, -0.05);
        EXPECT_LE(c, 1.05);
      }
    }
  }
}

TEST(DecomposeConvex, ChecksComeBeforeTheNativeCall) {
  CoACDConfig config = small_search();
  config.threshold = 1.5;
  const auto bad_threshold = decompose_convex(cube(), config);
  ASSERT_FALSE(bad_threshold.has_value());
  EXPECT_EQ(bad_threshold.error().message(),
            "threshold must be finite and positive, and <= 1.0 unless real_metric is enabled, got 1.5");

  MeshData flat;
  // The three indices differ but the points lie on one line, so the triangle is refused for its
  // zero area and not for a repeated index.
  flat.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  flat.triangles = std::vector<Vec3u>{{0, 1, 2}};
  const auto no_triangles = decompose_convex(flat, small_search());
  ASSERT_FALSE(no_triangles.has_value());
  EXPECT_EQ(no_triangles.error().message(),
            "invalid input: mesh has no valid triangles after filtering degenerate triangles");
}

TEST(DecomposeConvex, ThreadsTakeTurnsAndAgree) {
  const MeshData mesh = cube();
  // Every slot starts as a "not run" error, so a thread that stored nothing shows up as a failure.
  std::array<std::expected<DecomposeResult, CoACDError>, 3> results{
      std::unexpected(CoACDError{InvalidInput{"not run"}}), std::unexpected(CoACDError{InvalidInput{"not run"}}),
      std::unexpected(CoACDError{InvalidInput{"not run"}})};
  {
    // Leaving this block joins the threads, so the results are complete before they are read. Each
    // thread writes only its own slot and shares the mesh read-only.
    std::vector<std::jthread> threads;
    for (auto& result : results) threads.emplace_back([&] { result = decompose_convex(mesh, small_search()); });
  }
  for (const auto& result : results) {
    ASSERT_TRUE(result.has_value()) << result.error().message();
    // The first pass has already asserted that results[0] holds a value, so later passes may
    // dereference it.
    EXPECT_EQ(result->parts, results[0]->parts);
  }
}

TEST(FlatCall, LibraryExceptionsComeBackAsMessages) {
  // A tetrahedron with 4 vertices and 4 triangles. The mesh below takes those counts, not the
  // array lengths, and only points into these vectors, so they must outlive the call.
  const std::vector<double> vertices{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<int> triangles{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  const CoACD_Mesh mesh{const_cast<double*>(vertices.data()), 4, const_cast<int*>(triangles.data()), 4};
  // A threshold the bridge would refuse reaches the library directly here and makes it throw.
  const CoACD_RunResult run =
      CoACD_run_safe(&mesh, -1.0, 64, 0, 50, 500, 5, 2, 1, false, false, false, 256, false, 0.01, 0, 0, false);
  // On failure the message is set and the mesh list is null with count 0. The text is read before
  // it is released.
  ASSERT_NE(run.error_message, nullptr);
  EXPECT_NE(std::string(run.error_message), "");
  EXPECT_EQ(run.meshes.meshes_ptr, nullptr);
  EXPECT_EQ(run.meshes.meshes_count, 0u);
  CoACD_free_error_message(run.error_message);

  char* unknown_level = CoACD_setLogLevel_safe("loud");
  ASSERT_NE(unknown_level, nullptr);
  CoACD_free_error_message(unknown_level);
  // The lock is taken before the level is applied and held until the test ends.
  const std::lock_guard guard(coacd_lock());
  EXPECT_TRUE(apply_log_level_unlocked(CoACDLogLevel::Off).has_value());
}

TEST(LogLevelName, NamesEveryLevel) {
  const std::pair<CoACDLogLevel, std::string_view> cases[] = {
      {CoACDLogLevel::Off, "off"},     {CoACDLogLevel::Debug, "debug"}, {CoACDLogLevel::Info, "info"},
      {CoACDLogLevel::Warn, "warn"},   {CoACDLogLevel::Error, "error"}, {CoACDLogLevel::Critical, "critical"}};
  for (const auto& [level, name] : cases) EXPECT_EQ(log_level_name(level), name);
}

}  // namespace
}  // namespace tarvensim_coacd
