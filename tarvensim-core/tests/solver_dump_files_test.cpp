// Dump files written by Newton island solves. The dump configuration is read once
// per process, at the first Newton solve, so every case runs the solves in a child
// process (this test binary, re-executed for one disabled scenario test) with its
// own environment.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "island_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

// POSIX leaves it to the program to declare this variable. It is the environment that each child
// inherits in part.
extern char** environ;

namespace {

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::SolverBackend;
using tarvensim_core::algorithm::impulse_method::SolverParams;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;
namespace fs = std::filesystem;

/// Eight Newton islands solved once, serially, so island i takes sequence number
/// i: island 0 has two DOFs, a contact with a friction row and an equality row;
/// islands 1 … 7 one DOF and one contact; island 7's explicit force is NaN.
void solve_eight_islands(SolverBackend backend) {
  HandBuiltWorld world;
  world.add_island({spd(2)});
  world.v[0] = 0.5f;
  world.v[1] = -1.0f;
  // The row acts on DOF 1, which moves at −1. The returned row index ties the friction row below
  // to this contact as its normal.
  const std::uint64_t normal = world.uni.add({{1, 1.0f}}, UniParams{.bounciness = 0.5f});
  world.uni.add({{0, 1.0f}}, UniParams{.kind = 1, .normal_jacobi_index = normal, .friction_coefficient = 0.5f});
  world.eq.add({{0, 1.0f}, {1, 1.0f}}, EqParams{.bias = 0.25f});
  for (int i = 1; i < 8; ++i) {
    // The first island holds DOFs 0 and 1, so island i gets DOF i + 1.
    const std::uint64_t dof = world.add_island({spd(1)});
    world.v[dof] = -1.0f;
    world.uni.add({{dof, 1.0f}}, UniParams{});
  }
  // The last force entry belongs to DOF 8, the only one of island 7, so the other islands keep
  // finite input.
  world.f.back() = std::numeric_limits<float>::quiet_NaN();
  SolverParams params;
  params.max_iterations = 20;
  params.tolerance = 1e-6f;
  params.solver_type = SolverType::Newton;
  params.dt = 0.01f;
  params.backend = backend;
  IslandedDynamicSystem system;
  world.build(system);
  // The sequence numbers expected in the file names depend on the islands being solved one after
  // another in their order.
  system.solve(params, nullptr);
}

// Disabled, so that an ordinary run of this binary passes them over. The names must match the
// filter that run_scenario() builds from its scenario argument.
TEST(DISABLED_SolverDumpScenario, Dense) { solve_eight_islands(SolverBackend::Dense); }
TEST(DISABLED_SolverDumpScenario, Sparse) { solve_eight_islands(SolverBackend::Sparse); }

struct ChildRun {
  // The raw value from waitpid, not an exit code: it is 0 for a normal exit with code 0, and
  // otherwise needs the W… macros.
  int status = -1;
  std::string stderr_text;
};

/// Runs one scenario in a child process whose environment is this one without
/// the dump variables, plus `variables`.
ChildRun run_scenario(const std::string& scenario, const std::vector<std::pair<std::string, std::string>>& variables,
                      const fs::path& scratch) {
  std::vector<std::string> env;
  // 22 is the length of the prefix. Every variable that begins with it is dropped, so settings of
  // the calling shell cannot change which solves a case dumps.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TARVENSIM_SOLVER_DUMP_", 22) != 0) env.emplace_back(*e);
  for (const auto& [name, value] : variables) env.push_back(name + "=" + value);
  // Taken only once the list of strings is complete: the pointers lead into those strings, and a
  // later push_back could move them.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  // execve finds the end of the list by this null pointer.
  envp.push_back(nullptr);
  // Selects exactly one scenario, so the child does not run the tests that start children
  // themselves.
  std::string filter = "--gtest_filter=DISABLED_SolverDumpScenario." + scenario;
  std::string disabled = "--gtest_also_run_disabled_tests";
  // Resolved before the fork, so that the child has nothing left to allocate. The path under /proc
  // ties these tests to Linux.
  std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  const fs::path err = scratch / "stderr.txt";
  // All strings and arrays are ready by now. Between fork and execve the child makes plain system
  // calls only, as another thread could have held the allocator's lock at the moment of the fork.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Truncating matters because several runs of one test share the scratch directory, and each
    // must see its own messages only. If execve fails, _exit(127) ends the child without running
    // the parent's exit handlers, and the status shows the failure.
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    // The child's own test report goes to standard output and is dropped, so it does not mix with
    // that of the parent.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execve(self.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ChildRun run;
  ::waitpid(pid, &run.status, 0);
  // Read after waitpid, when the child has ended and its messages are complete.
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  run.stderr_text = text.str();
  return run;
}

// Gives each test a scratch directory of its own, runs scenarios against a dump directory inside
// it and keeps the last child's status and messages for later checks.
class SolverDumpFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep apart cases that ctest runs at the same time.
    scratch_ = fs::temp_directory_path() / ("solver_dump_files_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so whatever an earlier run left under this name is
    // removed first.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // Not created by SetUp(), so the child has to make it. The child's stderr.txt lies beside it,
  // not in it, and never appears in a listing.
  fs::path dir() const { return scratch_ / "dumps"; }

  /// Runs the scenario and returns the names in the dump directory, sorted.
  std::vector<std::string> dumped(const std::string& scenario,
                                  std::vector<std::pair<std::string, std::string>> variables) {
    // Added for every call, so a test that needs another dump directory calls run_scenario()
    // itself.
    variables.emplace_back("TARVENSIM_SOLVER_DUMP_DIR", dir().string());
    last_ = run_scenario(scenario, variables, scratch_);
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(WIFEXITED(last_.status) && WEXITSTATUS(last_.status) == 0) << last_.stderr_text;
    std::vector<std::string> names;
    // A run that selects no solve may leave no directory, and the iterator would throw on a
    // missing one. The result is then an empty list.
    if (fs::is_directory(dir()))
      for (const auto& entry : fs::directory_iterator(dir())) names.push_back(entry.path().filename().string());
    // The iterator gives entries in no particular order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // A file that cannot be opened reads as an empty string.
  std::string read(const std::string& name) const {
    std::ifstream in(dir() / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path scratch_;
  ChildRun last_;
};

std::vector<std::string> names_of(const std::vector<int>& sequences, const std::string& backend = "primal_newton") {
  std::vector<std::string> names;
  for (int s : sequences) {
    char buffer[64];
    // Sequence 5 gives solver_dump_000005_primal_newton.json. The leading zeros make text order
    // equal to number order, so this list can be compared directly with the sorted listing. The
    // longest name used, with the sparse suffix, has 44 characters and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "solver_dump_%06d_%s.json", s, backend.c_str());
    names.emplace_back(buffer);
  }
  return names;
}

TEST_F(SolverDumpFilesTest, VariablesSelectTheDumpedSolves) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<int> sequences;
  };
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
  // A limit of n keeps sequences 0 to n − 1. "+3" counts as 3, but "3 " is no number and acts as
  // if no limit were set. In lists, blanks around an entry are trimmed and unusable entries
  // dropped, so " 5 , x , 7 " leaves 5 and 7; a list with nothing usable left selects every solve.
  // Solver names match in either case, and naming only another solver selects none.
  const Case cases[] = {
      {"every solve", {}, all},
      {"limit 3", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "3"}}, {0, 1, 2}},
      {"limit +3", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "+3"}}, {0, 1, 2}},
      {"limit with a blank", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "3 "}}, all},
      {"sequences", {{"TARVENSIM_SOLVER_DUMP_SEQUENCES", " 5 , x , 7 "}}, {5, 7}},
      {"sequences of letters", {{"TARVENSIM_SOLVER_DUMP_SEQUENCES", "a,b"}}, all},
      {"newton in lower case", {{"TARVENSIM_SOLVER_DUMP_SOLVERS", "newton"}}, all},
      {"pgs", {{"TARVENSIM_SOLVER_DUMP_SOLVERS", "pgs"}}, {}},
      {"commas and blanks", {{"TARVENSIM_SOLVER_DUMP_SOLVERS", " , ,"}}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, and files of the case before would be listed with the new
    // ones.
    fs::remove_all(dir());
    EXPECT_EQ(dumped("Dense", c.variables), names_of(c.sequences));
  }
  fs::remove_all(dir());
  // The sparse backend shows in the file name, with the limit working the same way.
  EXPECT_EQ(dumped("Sparse", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "2"}}), names_of({0, 1}, "primal_newton_sparse"));
}

/// The keys of a document in text order.
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  // Finds at most one key per line, at its start, and so relies on the document being written with
  // one key to a line. The raw string needs its own delimiter because the pattern itself contains
  // a parenthesis followed by a quote.
  const std::regex key(R"re(^ *"([A-Za-z_]+)": )re");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    // Repeated keys are kept, so the result shows nesting and order as well as presence.
    if (std::regex_search(line, m, key)) keys.push_back(m[1]);
  }
  return keys;
}

TEST_F(SolverDumpFilesTest, DocumentsHoldTheIslandsInputsResultsAndLabels) {
  // The rest of the test reads these three files, so it stops here if they are not all there.
  // Sequence 0 has all row types, 1 has no equality row and 7 has the NaN force.
  ASSERT_EQ(
      dumped("Dense", {{"TARVENSIM_SOLVER_DUMP_SEQUENCES", "0,1,7"}, {"TARVENSIM_SOLVER_DUMP_SCENE", "stack of two"}}),
      names_of({0, 1, 7}));
  const std::string first = read(names_of({0})[0]);
  const std::vector<std::string> label = {"index", "global_index", "kind", "label", "normal_jacobi_index"};
  // Nested keys appear flat, in the order of the text: "values" comes once for inv_h and once for
  // each Jacobian, and "lambda" once under input and once under output.
  std::vector<std::string> expected = {"schema_version",
                                       "sequence",
                                       "scene",
                                       "backend",
                                       "solver_type",
                                       "options",
                                       "dt",
                                       "max_iterations",
                                       "tolerance",
                                       "relaxation",
                                       "input",
                                       "v",
                                       "inv_h",
                                       "values",
                                       "block_row_offsets",
                                       "block_element_offsets",
                                       "J_uni",
                                       "row_offsets",
                                       "col_indices",
                                       "values",
                                       "n_cols",
                                       "J_eq",
                                       "row_offsets",
                                       "col_indices",
                                       "values",
                                       "n_cols",
                                       "lambda",
                                       "eq_lambda",
                                       "uni_bounciness",
                                       "uni_velocity_bias",
                                       "uni_position_error",
                                       "uni_inv_eff_mass_scale",
                                       "uni_inv_eff_mass_add",
                                       "uni_inv_eff_mass_floor",
                                       "uni_lambda_lower_bound",
                                       "uni_lambda_upper_bound",
                                       "uni_tangent_friction",
                                       "friction",
                                       "normal_jacobi_index",
                                       "eq_position_error",
                                       "eq_inv_eff_mass_scale",
                                       "eq_inv_eff_mass_add",
                                       "output",
                                       "velocity",
                                       "lambda",
                                       "eq_lambda",
                                       "equality_iter_result",
                                       "discoverage",
                                       "residual",
                                       "num_iter",
                                       "unilateral_iter_result",
                                       "discoverage",
                                       "residual",
                                       "num_iter",
                                       "row_labels",
                                       "equality"};
  // One group of label keys for the single equality row, then two under "unilateral" for the
  // contact and its friction row.
  expected.insert(expected.end(), label.begin(), label.end());
  expected.push_back("unilateral");
  for (int row = 0; row < 2; ++row) expected.insert(expected.end(), label.begin(), label.end());
  EXPECT_EQ(keys_of(first), expected);
  for (const char* line : {"\"sequence\": 0,", "\"scene\": \"stack of two\",", "\"backend\": \"primal_newton\",",
                           "\"solver_type\": \"Newton\",", "\"label\": \"uni[1] coulomb_tangent\",",
                           "\"label\": \"eq[0]\",", "\"global_index\": 2,", "\"max_iterations\": 20,"})
    EXPECT_NE(first.find(line), std::string::npos) << line;
  // Row 1 is the friction row of row 0; the bounce bias is 0.5·(J·v) = 0.5·(−1).
  EXPECT_NE(first.find("\"uni_tangent_friction\": [\n      null,\n      {\n        \"friction\": 0.5,\n"
                       "        \"normal_jacobi_index\": 0\n      }\n    ],"),
            std::string::npos);
  // The second entry is the friction row. DOF 0 moves at 0.5, but the row was added without a
  // bounciness, so its bias is 0.0.
  EXPECT_NE(first.find("\"uni_velocity_bias\": [\n      -0.5,\n      0.0\n    ],"), std::string::npos);
  // The text ends with the closing brace, with no newline after it.
  EXPECT_EQ(first.back(), '}');

  // Without equality rows: null impulses, an empty equality Jacobian and empty arrays.
  const std::string single = read(names_of({1})[0]);
  // Row offsets have one entry more than there are rows, so a matrix without rows still holds a
  // single 0.
  EXPECT_NE(single.find("\"J_eq\": {\n      \"row_offsets\": [\n        0\n      ],\n      \"col_indices\": [],\n"
                        "      \"values\": [],"),
            std::string::npos);
  // The key occurs under both input and output. The key that follows it in the searched text tells
  // the two apart.
  EXPECT_NE(single.find("\"eq_lambda\": null,\n    \"uni_bounciness\""), std::string::npos);
  EXPECT_NE(single.find("\"eq_lambda\": null,\n    \"equality_iter_result\""), std::string::npos);
  EXPECT_NE(single.find("\"eq_position_error\": [],"), std::string::npos);
  EXPECT_NE(single.find("\"equality\": [],"), std::string::npos);

  // A NaN force makes the free velocity NaN: written as null.
  EXPECT_NE(read(names_of({7})[0]).find("\"v\": [\n      null\n    ],"), std::string::npos);
  EXPECT_NE(read(names_of({7})[0]).find("\"scene\": \"stack of two\""), std::string::npos);
}

TEST_F(SolverDumpFilesTest, UnsetSceneIsUnknown) {
  // Holds even when the calling shell sets a scene, since run_scenario() removes the inherited
  // variable.
  ASSERT_EQ(dumped("Dense", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "1"}}), names_of({0}));
  EXPECT_NE(read(names_of({0})[0]).find("\"scene\": \"unknown\","), std::string::npos);
}

TEST_F(SolverDumpFilesTest, DirectoriesAreCreatedAndFilesReplacedWithoutFollowingLinks) {
  fs::create_directories(dir());
  {
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the child starts.
    std::ofstream(scratch_ / "victim.txt") << "keep";
    std::ofstream(dir() / names_of({1})[0]) << "old";
  }
  // Opening this name for writing would follow the link and overwrite the victim. The checks below
  // expect a regular file in place of the link, and the victim's text unchanged.
  fs::create_symlink(scratch_ / "victim.txt", dir() / names_of({0})[0]);
  EXPECT_EQ(dumped("Dense", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "2"}}), names_of({0, 1}));
  EXPECT_FALSE(fs::is_symlink(dir() / names_of({0})[0]));
  EXPECT_EQ(read(names_of({0})[0]).front(), '{');
  EXPECT_EQ(read(names_of({1})[0]).front(), '{');
  std::ifstream victim(scratch_ / "victim.txt");
  std::string kept;
  victim >> kept;
  EXPECT_EQ(kept, "keep");

  // Missing parents are created.
  const fs::path nested = scratch_ / "a" / "b";
  // Called directly because dumped() would add the fixture's own directory. Neither "a" nor "b"
  // exists yet.
  const ChildRun run = run_scenario(
      "Dense", {{"TARVENSIM_SOLVER_DUMP_DIR", nested.string()}, {"TARVENSIM_SOLVER_DUMP_LIMIT", "1"}}, scratch_);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_regular_file(nested / names_of({0})[0]));
}

// A directory below a regular file cannot be created: one message per selected
// solve, and the simulation goes on.
TEST_F(SolverDumpFilesTest, DirectoryFailureIsReportedOncePerSolve) {
  std::ofstream(scratch_ / "file") << "x";
  // A path that leads through a regular file fails with "Not a directory", whatever rights the
  // user has.
  const fs::path bad = scratch_ / "file" / "dumps";
  const ChildRun run = run_scenario(
      "Dense", {{"TARVENSIM_SOLVER_DUMP_DIR", bad.string()}, {"TARVENSIM_SOLVER_DUMP_LIMIT", "1"}}, scratch_);
  // The failed dump must not change the outcome of the run.
  EXPECT_EQ(run.status, 0);
  const std::string prefix = "failed to create solver dump directory " + bad.string() + ": ";
  const std::size_t first = run.stderr_text.find(prefix);
  ASSERT_NE(first, std::string::npos) << run.stderr_text;
  // The limit selects one of the eight solves, so a second message would mean that one solve
  // reported twice or that an unselected one reported.
  EXPECT_EQ(run.stderr_text.find(prefix, first + 1), std::string::npos);
  EXPECT_NE(run.stderr_text.find("Not a directory\n", first), std::string::npos);
}

}  // namespace

namespace {

// A directory in the file's place cannot be replaced: the rename fails, the
// message names the file, and no temporary file is left behind.
TEST_F(SolverDumpFilesTest, FailedRenameIsReportedAndLeavesNoTemporaryFile) {
  // Creates the dump directory too, with a directory under the very name that sequence 0 will use.
  fs::create_directories(dir() / names_of({0})[0]);
  // The listing covers every entry, so finding just this one name also shows that no temporary
  // file remains. dumped() checks as well that the child ended normally.
  EXPECT_EQ(dumped("Dense", {{"TARVENSIM_SOLVER_DUMP_LIMIT", "1"}}), names_of({0}));
  EXPECT_TRUE(fs::is_directory(dir() / names_of({0})[0]));
  const std::string message = "failed to write solver dump " + (dir() / names_of({0})[0]).string() + ": ";
  // These are the messages of the run that dumped() made above.
  EXPECT_NE(last_.stderr_text.find(message), std::string::npos) << last_.stderr_text;
}

}  // namespace
