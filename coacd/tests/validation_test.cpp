/*
 * Checks that bad parameters, meshes, pointers and log level names are refused with a
 * std::invalid_argument whose message names the problem, and that boundary values are accepted.
 * The table tests start from default settings or a valid bar, apply one row's change, run the
 * decomposition and compare the text that error_of returns. The null tests call CoACD_run
 * directly, so that they can pass pointers and counts that contradict each other. The log level is
 * set through a global call that outlasts a test, so the tests that change it finish by setting it
 * to off.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "coacd_testing/shapes.hpp"

namespace {

using coacd_testing::Settings;
using coacd_testing::TestMesh;
using ::testing::HasSubstr;

// Turns the outcome of a call into a string: the exception's message, or "no error" when the call
// returns normally. Only std::invalid_argument is caught, so an exception of another type escapes
// and fails the test.
std::string error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return "no error";
}

struct ParameterCase {
  const char* name;
  std::function<void(Settings&)> change;
  const char* message;  // empty: accepted
};

// Rows sit on both sides of each limit, such as 4 and 5, or 1000 and 1001, for prep_resolution.
// The infinite threshold also enables real_metric, so the limit of 1.0 cannot be what rejects it.
// An extrude_margin of -0.0 is accepted because it compares equal to zero. Accepted rows run a
// full decomposition of the bar.
TEST(Validation, ParametersOutOfRangeThrow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ParameterCase cases[] = {
      {"threshold above 1", [](Settings& s) { s.threshold = 1.5; },
       "threshold must be finite and positive, and <= 1.0 unless real_metric is enabled, got 1.5"},
      {"threshold above 1 in mesh units", [](Settings& s) { s.threshold = 1.5, s.real_metric = true; }, ""},
      {"threshold 1", [](Settings& s) { s.threshold = 1.0; }, ""},
      {"threshold subnormal", [](Settings& s) { s.threshold = std::numeric_limits<double>::denorm_min(); }, ""},
      {"threshold zero", [](Settings& s) { s.threshold = 0.0; }, "threshold must be finite and positive"},
      {"threshold negative", [](Settings& s) { s.threshold = -0.1; }, "got -0.1"},
      {"threshold infinite", [inf](Settings& s) { s.threshold = inf, s.real_metric = true; }, "got inf"},
      {"threshold NaN", [nan](Settings& s) { s.threshold = nan; }, "got nan"},
      {"max_convex_hull 0", [](Settings& s) { s.max_convex_hull = 0; }, "max_convex_hull must be -1 or positive, got 0"},
      {"max_convex_hull -2", [](Settings& s) { s.max_convex_hull = -2; }, "got -2"},
      {"max_convex_hull -1", [](Settings& s) { s.max_convex_hull = -1; }, ""},
      {"preprocess_mode 3", [](Settings& s) { s.preprocess_mode = 3; }, "preprocess_mode must be 0 (auto), 1 (on) or 2 (off), got 3"},
      {"prep_resolution 4", [](Settings& s) { s.prep_resolution = 4; }, "prep_resolution must be in [5, 1000], got 4"},
      {"prep_resolution 1001", [](Settings& s) { s.prep_resolution = 1001; }, "got 1001"},
      {"prep_resolution 5", [](Settings& s) { s.prep_resolution = 5; }, ""},
      {"prep_resolution 1000", [](Settings& s) { s.prep_resolution = 1000; }, ""},
      {"sample_resolution 0", [](Settings& s) { s.sample_resolution = 0; }, "sample_resolution must be positive, got 0"},
      {"mcts_nodes 0", [](Settings& s) { s.mcts_nodes = 0; }, "mcts_nodes must be positive, got 0"},
      {"mcts_iteration 0", [](Settings& s) { s.mcts_iteration = 0; }, "mcts_iteration must be positive, got 0"},
      {"mcts_max_depth 0", [](Settings& s) { s.mcts_max_depth = 0; }, "mcts_max_depth must be positive, got 0"},
      {"max_ch_vertex 0", [](Settings& s) { s.max_ch_vertex = 0; }, "max_ch_vertex must be positive, got 0"},
      {"max_ch_vertex 3 with decimation", [](Settings& s) { s.max_ch_vertex = 3, s.decimate = true; },
       "max_ch_vertex must be at least 4 when decimate is enabled, got 3"},
      {"extrude_margin negative", [](Settings& s) { s.extrude_margin = -0.5; },
       "extrude_margin must be finite and non-negative, got -0.5"},
      {"extrude_margin NaN", [nan](Settings& s) { s.extrude_margin = nan; }, "got nan"},
      {"extrude_margin -0.0", [](Settings& s) { s.extrude_margin = -0.0; }, ""},
      {"apx_mode 2", [](Settings& s) { s.apx_mode = 2; }, "apx_mode must be 0 (convex hulls) or 1 (boxes), got 2"},
  };
  const TestMesh mesh = coacd_testing::bar();
  for (const ParameterCase& c : cases) {
    Settings settings;
    c.change(settings);
    const std::string error = error_of([&] { coacd_testing::run(mesh, settings); });
    // Accepted rows need an exact comparison: every string contains the empty string, so HasSubstr
    // would pass whatever error came back.
    if (std::string(c.message).empty()) {
      EXPECT_EQ(error, "no error") << c.name;
    } else {
      EXPECT_THAT(error, HasSubstr(c.message)) << c.name;
    }
  }
}

struct MeshCase {
  const char* name;
  std::function<void(TestMesh&)> change;
  const char* message;
};

// Indices in the changes address the flat arrays, three values per element: triangles[4] belongs
// to triangle 4 / 3 = 1 and vertices[7] to vertex 7 / 3 = 2. Clearing the vertices leaves each
// index out of bounds as well, so that row also requires the empty check to come before the index
// check.
TEST(Validation, InvalidMeshesThrow) {
  const MeshCase cases[] = {
      {"index out of range", [](TestMesh& m) { m.triangles[4] = 99; },
       "triangle 1 has index 99 out of bounds for 12 vertices"},
      {"negative index", [](TestMesh& m) { m.triangles[0] = -1; }, "triangle 0 has index -1 out of bounds"},
      {"non-finite vertex", [](TestMesh& m) { m.vertices[7] = std::numeric_limits<double>::infinity(); },
       "vertex 2 has a non-finite coordinate"},
      {"no vertices", [](TestMesh& m) { m.vertices.clear(); }, "input mesh has no vertices"},
      {"no triangles", [](TestMesh& m) { m.triangles.clear(); }, "input mesh has no triangles"},
      {"only degenerate triangles",
       [](TestMesh& m) {
         // Three points on the x axis: the indices are valid, but the only triangle has no area.
         m.vertices = {0, 0, 0, 1, 0, 0, 2, 0, 0};
         m.triangles = {0, 1, 2};
       },
       "mesh has no triangle of positive area"},
      {"flat mesh",
       [](TestMesh& m) {
         m.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
         // A unit square with each of its two triangles repeated in reverse. Every edge is matched
         // by its opposite and each triangle has area 0.5, so only the enclosed volume, which is
         // zero, is left to reject it.
         m.triangles = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
       },
       "mesh encloses no volume"},
  };
  for (const MeshCase& c : cases) {
    // Built anew for each row, since the change modifies it in place.
    TestMesh mesh = coacd_testing::bar();
    c.change(mesh);
    EXPECT_THAT(error_of([&] { coacd_testing::run(mesh, Settings{}); }), HasSubstr(c.message)) << c.name;
  }
}

TEST(Validation, NullInputsThrow) {
  // Passes the default settings, so the input pointer is the only thing that can be refused.
  const auto call = [](const CoACD_Mesh* input) {
    const Settings s;
    CoACD_run(input, s.threshold, s.max_convex_hull, s.preprocess_mode, s.prep_resolution, s.sample_resolution,
              s.mcts_nodes, s.mcts_iteration, s.mcts_max_depth, s.pca, s.merge, s.decimate, s.max_ch_vertex, s.extrude,
              s.extrude_margin, s.apx_mode, s.seed, s.real_metric);
  };
  EXPECT_EQ(error_of([&] { call(nullptr); }), "input mesh is null");
  TestMesh mesh = coacd_testing::bar();
  // The counts stay nonzero to set this apart from an empty mesh, which has a different message.
  // The struct only borrows the arrays, so mesh must outlive the call.
  const CoACD_Mesh no_vertices{nullptr, 12, mesh.triangles.data(), 20};
  EXPECT_EQ(error_of([&] { call(&no_vertices); }), "vertices_count > 0 but vertices_ptr is null");
  const CoACD_Mesh no_triangles{mesh.vertices.data(), 12, nullptr, 20};
  EXPECT_EQ(error_of([&] { call(&no_triangles); }), "triangles_count > 0 but triangles_ptr is null");
}

// There is nothing to compare: the test passes if the call returns without crashing or throwing.
TEST(Validation, FreeingAnEmptyArrayIsHarmless) {
  CoACD_freeMeshArray(CoACD_MeshArray{nullptr, 0});
}

// Names are case-sensitive, so "INFO" is refused although "info" is accepted. A null name has its
// own message, as there is no text to quote.
TEST(LogLevel, KnownNamesAreAcceptedAndOthersThrow) {
  for (const char* name : {"debug", "info", "warn", "error", "critical", "off"}) {
    EXPECT_EQ(error_of([&] { CoACD_setLogLevel(name); }), "no error") << name;
  }
  EXPECT_EQ(error_of([] { CoACD_setLogLevel("verbose"); }),
            "unknown log level \"verbose\" (expected off, debug, info, warn, error or critical)");
  EXPECT_EQ(error_of([] { CoACD_setLogLevel("INFO"); }),
            "unknown log level \"INFO\" (expected off, debug, info, warn, error or critical)");
  EXPECT_EQ(error_of([] { CoACD_setLogLevel(nullptr); }), "log level is null");
}

TEST(LogLevel, DecompositionRunsAtEveryLevel) {
  // Logging must not change the result.
  const TestMesh mesh = coacd_testing::l_shape();
  CoACD_setLogLevel("off");
  const auto quiet = coacd_testing::run(mesh, Settings{});
  CoACD_setLogLevel("debug");
  const auto verbose = coacd_testing::run(mesh, Settings{});
  // Restored before the assertions, so a failed size check cannot leave debug logging on for later
  // tests.
  CoACD_setLogLevel("off");
  ASSERT_EQ(quiet.size(), verbose.size());
  // Coordinates are compared exactly, with no tolerance: two runs with the same mesh and settings
  // must agree in every value.
  for (std::size_t i = 0; i < quiet.size(); ++i) EXPECT_EQ(quiet[i].vertices, verbose[i].vertices);
}

}  // namespace
