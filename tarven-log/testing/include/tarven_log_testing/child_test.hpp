#pragma once

// Process logging is set up at most once per process, so a test that needs a process
// without it runs its body as a disabled test of the same executable in a fresh process
// (spawned, never forked: the worker pool may already run), chosen by its full name.
//
//   TEST(DISABLED_LoggingChild, OwnLogging) { ... }  // the body, run only when asked for
//   TEST(Logging, OwnLogging) { EXPECT_EQ(run_child_test("DISABLED_LoggingChild.OwnLogging").code, 0); }

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace tarven_log_testing {

struct ChildRun {
  int code = -1;        ///< the exit code, -1 when the child did not exit normally
  std::string printed;  ///< what it wrote on standard error (GoogleTest reports on standard output)
};

/// Whether this executable has the test `full_name` ("Suite.Name"): a filter that
/// matches none would run nothing and pass.
inline bool has_test(const std::string& full_name) {
  const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
  for (int s = 0; s < tests.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *tests.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      if (std::string(suite.name()) + "." + suite.GetTestInfo(t)->name() == full_name) return true;
    }
  }
  return false;
}

/// Runs the test `full_name` ("Suite.Name") of this executable in a new process.
inline ChildRun run_child_test(const std::string& full_name) {
  if (!has_test(full_name)) return {-1, "no test named " + full_name};
  int out[2];
  if (pipe(out) != 0) return {-1, "pipe failed"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=" + full_name, "--gtest_also_run_disabled_tests"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ChildRun run;
  if (spawned != 0) {
    close(out[0]);
    run.printed = "posix_spawn failed";
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.printed.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  return run;
}

}  // namespace tarven_log_testing
