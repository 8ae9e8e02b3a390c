#include "tarven_log/fold_warnings.hpp"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tarven_log/log.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace tarven_log {
namespace {

void warn_about_joint(const std::string& joint) {
  TARVEN_LOG_WARN_WITH("urdf::joint", ("joint", joint), "joint velocity limit is not supported yet");
}

void warn_about_mesh(const std::string& mesh) { TARVEN_LOG_WARN("mesh", "hull for mesh {} state: Small", mesh); }

TEST(FoldedWarnings, LogsEachCallSiteOnceWithItsCountWhenTheScopeEnds) {
  const tarven_log_testing::LogCapture log;
  {
    const FoldedWarnings folded;
    for (const char* joint : {"j1", "j2", "j3", "j4", "j5"}) warn_about_joint(joint);
    for (const char* mesh : {"a", "b", "c"}) warn_about_mesh(mesh);
    TARVEN_LOG_WARN("other", "said once");
    TARVEN_LOG_INFO("other", "information passes at once");
    EXPECT_EQ(log.text(), "other|info|information passes at once\n");
  }
  EXPECT_EQ(log.text(),
            "other|info|information passes at once\n"
            "urdf::joint|warning|joint velocity limit is not supported yet "
            "(5 times; joint: \"j1\", \"j2\", \"j3\", … 2 more)\n"
            "mesh|warning|hull for mesh a state: Small (3 times; the first shown)\n"
            "other|warning|said once\n");
}

TEST(FoldedWarnings, ACallSiteThatWarnedOnceKeepsItsFields) {
  const tarven_log_testing::LogCapture log;
  {
    const FoldedWarnings folded;
    warn_about_joint("j1");
  }
  EXPECT_EQ(log.text(), "urdf::joint|warning|joint velocity limit is not supported yet joint=\"j1\"\n");
}

TEST(FoldedWarnings, AFloodOfWarningsIsOneLine) {
  const tarven_log_testing::LogCapture log;
  {
    const FoldedWarnings folded;
    for (int i = 0; i < 100000; ++i) warn_about_mesh(std::to_string(i));
  }
  EXPECT_EQ(log.text(), "mesh|warning|hull for mesh 0 state: Small (100000 times; the first shown)\n");
}

TEST(FoldedWarnings, NestedScopesFoldUntilTheOuterOneEnds) {
  const tarven_log_testing::LogCapture log;
  {
    const FoldedWarnings outer;
    {
      const FoldedWarnings inner;
      warn_about_joint("j1");
    }
    EXPECT_EQ(log.text(), "");
    warn_about_joint("j2");
  }
  EXPECT_EQ(log.text(), "urdf::joint|warning|joint velocity limit is not supported yet (2 times; joint: \"j1\", \"j2\")\n");
}

TEST(FoldedWarnings, FoldsWarningsOfOtherThreadsAndNoneOutsideAScope) {
  const tarven_log_testing::LogCapture log;
  {
    const FoldedWarnings folded;
    std::thread([] { warn_about_joint("j1"); }).join();
    warn_about_joint("j2");
  }
  warn_about_joint("j3");
  EXPECT_EQ(log.text(),
            "urdf::joint|warning|joint velocity limit is not supported yet (2 times; joint: \"j1\", \"j2\")\n"
            "urdf::joint|warning|joint velocity limit is not supported yet joint=\"j3\"\n");
}

}  // namespace
}  // namespace tarven_log
