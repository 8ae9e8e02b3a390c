/*
 * Checks the debug lines that a compile writes: the parsed model at the start and the finished
 * world at the end. Rendering a whole model as text is costly, so the first test counts renderings
 * to show that none is made when the level hides the line. The second runs real compiles and
 * searches the captured text for both lines and their order.
 */
#include "mjcf2vsd/async_load.hpp"
#include "mjcf2vsd/compile/debug_log.hpp"

#include <common_compiler/load.hpp>

#include <gtest/gtest.h>

#include <string>

#include <tarven_log_testing/log_capture.hpp>

using tarven_log_testing::LogCapture;

namespace debug_probe {

/// A value whose rendering counts how often it is made.
struct Probe {
  // The probe is passed on as a const value, so the count lives in the caller's variable and is
  // reached through this pointer.
  int* renderings;
};

std::string debug_rendering(const Probe& probe) {
  ++*probe.renderings;
  return "Probe";
}

}  // namespace debug_probe

namespace {

using mjcf2vsd::compile::log_debug_rendering;

// At info and off both the count and the text must be empty; checking the text alone would miss a
// rendering that was made and then thrown away.
TEST(CompileDebugLog, RenderingIsMadeOnlyWhenDebugIsEnabled) {
  const struct {
    spdlog::level::level_enum level;
    int renderings;
    std::string text;
  } cases[] = {
      {spdlog::level::trace, 1, "mjcf2vsd::compile|debug|Start compile_mujoco Probe\n"},
      {spdlog::level::debug, 1, "mjcf2vsd::compile|debug|Start compile_mujoco Probe\n"},
      {spdlog::level::info, 0, ""},
      {spdlog::level::off, 0, ""},
  };
  for (const auto& c : cases) {
    LogCapture log(c.level);
    int renderings = 0;
    log_debug_rendering("Start compile_mujoco ", debug_probe::Probe{&renderings});
    EXPECT_EQ(renderings, c.renderings) << spdlog::level::to_string_view(c.level).data();
    EXPECT_EQ(log.text(), c.text);
  }
}

TEST(CompileDebugLog, CompileLogsTheModelThenTheWorld) {
  const common_compiler::MockAsyncLoader loader;
  const auto compile = [&](const char* xml) { return mjcf2vsd::async_load::compile_from_buf_async(xml, {}, loader); };
  {
    LogCapture log;
    ASSERT_TRUE(compile(R"(<mujoco model="m"><worldbody><body name="b"/></worldbody></mujoco>)").has_value());
    const std::string text = log.text();
    const auto start = text.find("mjcf2vsd::compile|debug|Start compile_mujoco Mujoco { model: Some(\"m\"), ");
    const auto finish = text.find("mjcf2vsd::compile|debug|Finished compile_mujoco World { name: \"m\", ");
    ASSERT_NE(start, std::string::npos) << text;
    ASSERT_NE(finish, std::string::npos) << text;
    // Both offsets come from the same captured text, so the smaller one was logged first.
    EXPECT_LT(start, finish);
    EXPECT_NE(text.find("Body { name: Some(\"b\")", start), std::string::npos) << text;
  }
  {
    // A failed compile logs the model only.
    LogCapture log;
    // The zero quaternion parses but cannot be compiled, so the failure comes after the start line
    // has been written.
    ASSERT_FALSE(compile(R"(<mujoco><worldbody><body quat="0 0 0 0"/></worldbody></mujoco>)").has_value());
    EXPECT_NE(log.text().find("Start compile_mujoco Mujoco {"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Finished compile_mujoco"), std::string::npos) << log.text();
  }
  {
    // The compile succeeds here, so the missing lines are due to the level and not to a failure.
    LogCapture log(spdlog::level::info);
    ASSERT_TRUE(compile(R"(<mujoco model="m"/>)").has_value());
    EXPECT_EQ(log.text().find("compile_mujoco"), std::string::npos) << log.text();
  }
}

}  // namespace
