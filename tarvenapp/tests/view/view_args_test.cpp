// The viewer's command line, and the display check it makes before any window opens.

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarvenapp/view/view_args.hpp"
#include "tarvenapp/view/view_requirements.hpp"

namespace tarvenapp::view {
namespace {

using ::testing::HasSubstr;

// Feeds argument lists to parse_view_args and values of DISPLAY to missing_display, and checks the
// outcome of each. A parse ends in an error text or in a variant holding either ViewArgs or
// HelpRequested; parsed unwraps the ordinary case, and on a refusal it records a failure and
// returns default arguments so the calling test can go on. The display tests change the process
// environment through DisplayVariable, whose scope bounds each change.
ViewArgs parsed(const std::vector<std::string>& args) {
  const auto result = parse_view_args(args);
  if (!result) {
    ADD_FAILURE() << result.error();
    return {};
  }
  return std::get<ViewArgs>(*result);
}

TEST(ViewArgs, TheModelAloneRunsUntilTheWindowClosesOnTheSteadyClock) {
  const ViewArgs args = parsed({"examples/humanoid.xml"});
  EXPECT_EQ(args.model, "examples/humanoid.xml");
  EXPECT_FALSE(args.play);
  // Options not given stay empty instead of taking a default number, so they can be told from
  // given ones.
  EXPECT_EQ(args.frames, std::nullopt);
  EXPECT_EQ(args.fixed_dt, std::nullopt);
  EXPECT_EQ(args.screenshot, std::nullopt);
}

TEST(ViewArgs, EveryFlagIsTaken) {
  // The screenshot is accepted because --frames is there too; without it the same flag is refused
  // below.
  const ViewArgs args = parsed(
      {"examples/humanoid.xml", "--play", "--frames", "120", "--fixed-dt", "0.0166667", "--screenshot", "out.png"});
  EXPECT_TRUE(args.play);
  EXPECT_EQ(args.frames, 120u);
  EXPECT_EQ(args.fixed_dt, 0.0166667);
  EXPECT_EQ(args.screenshot, std::filesystem::path("out.png"));
}

TEST(ViewArgs, HelpShowsTheUsage) {
  const auto result = parse_view_args({"--help"});
  ASSERT_TRUE(result);
  // Asking for help is a successful parse with its own alternative, not an error.
  ASSERT_TRUE(std::holds_alternative<HelpRequested>(*result));
  const std::string& text = std::get<HelpRequested>(*result).text;
  EXPECT_THAT(text, HasSubstr("--screenshot"));
  // The line break inside the expected text pins the wrapping of the usage, so rewrapping that
  // paragraph breaks this check.
  EXPECT_THAT(text, HasSubstr("When S is not a\nmultiple of the time step, frames take different numbers of steps"));
}

struct Refused {
  std::vector<std::string> args;
  /// A part of the parser's text.
  std::string says;
};

// The rows for nan and inf matter because both can be read as floating-point numbers: a check for
// "is a number" alone would let them through.
TEST(ViewArgs, BadCommandLinesAreRefusedWithTheReason) {
  const Refused cases[] = {
      {{}, "MODEL is required"},
      {{"m.xml", "--frames", "0"}, "--frames"},
      {{"m.xml", "--frames", "-3"}, "--frames"},
      {{"m.xml", "--frames", "many"}, "--frames"},
      {{"m.xml", "--fixed-dt", "0"}, "--fixed-dt"},
      {{"m.xml", "--fixed-dt", "-0.01"}, "--fixed-dt"},
      {{"m.xml", "--fixed-dt", "nan"}, "--fixed-dt"},
      {{"m.xml", "--fixed-dt", "inf"}, "--fixed-dt"},
      {{"m.xml", "--fixed-dt", "1e6"}, "--fixed-dt"},
      {{"m.xml", "--fixed-dt", "soon"}, "--fixed-dt"},
      {{"m.xml", "--screenshot", "out.png"}, "--screenshot requires --frames"},
      {{"m.xml", "--fps", "30"}, "--fps"},
      {{"a.xml", "b.xml"}, "b.xml"},
  };
  for (const Refused& refused : cases) {
    const auto result = parse_view_args(refused.args);
    // Leaves the test on an accepted line, since there is no error text to read then.
    ASSERT_FALSE(result) << ::testing::PrintToString(refused.args);
    EXPECT_THAT(result.error(), HasSubstr(refused.says)) << ::testing::PrintToString(refused.args);
    EXPECT_THAT(result.error(), HasSubstr("tarven-view")) << "the usage follows";
  }
}

/// Sets DISPLAY (or unsets it with none) for one test and puts it back.
class DisplayVariable {
public:
  explicit DisplayVariable(const char* value) {
    // The text is copied before setenv or unsetenv runs, because either may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    if (value) setenv("DISPLAY", value, 1);
    else unsetenv("DISPLAY");
  }
  ~DisplayVariable() {
    if (saved_) setenv("DISPLAY", saved_->c_str(), 1);
    else unsetenv("DISPLAY");
  }

private:
  // Empty means the variable was unset before, which differs from set to an empty string; the
  // destructor needs to know which to restore.
  std::optional<std::string> saved_;
};

// Each block ends the life of its DisplayVariable before the next begins, so every case starts
// from the original value.
TEST(ViewRequirements, WithoutAnXServerTheDisplayIsNamedAsMissing) {
  {
    const DisplayVariable unset(nullptr);
    EXPECT_EQ(missing_display(), "no display: DISPLAY is not set");
  }
  {
    // Set but empty has to give the same message as unset.
    const DisplayVariable empty("");
    EXPECT_EQ(missing_display(), "no display: DISPLAY is not set");
  }
  {
    // No X server listens on display 4242 here: the window tests' servers take the
    // lowest free numbers, and xvfb-run -a counts up from 99.
    const DisplayVariable nobody(":4242");
    EXPECT_EQ(missing_display(), "no display: no X server answers on DISPLAY=:4242");
  }
}

}  // namespace
}  // namespace tarvenapp::view
