/*
 * Checks the helpers that turn parsed compiler settings and raw number lists into checked or
 * completed values. Most cases pass literal inputs straight to a helper and compare the whole
 * result, including defaults filled in for absent numbers. Helpers that can fail return an
 * expected-like result, so the tests assert which side it holds before reading the value or the
 * error. Error texts are compared word for word where the wording matters, so rewording a message
 * means changing these cases too.
 */
#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mjcf2vsd::common::obtain_range;
using mjcf_parser::model::LimitedType;
using velkora_scene_descriptor::physics::Range;

std::string message(const mjcf2vsd::common::LoadError& error) { return error.message(); }

// A default-constructed Compiler stands for an element with nothing written, so the defaults must
// come from new_ and not from the parser.
TEST(CompileOptions, DefaultsWhenCompilerLeavesEverythingUnset) {
  const auto options = mjcf2vsd::context::CompileOptions::new_({});
  EXPECT_EQ(options.angle, mjcf_parser::model::Angle::degree);
  EXPECT_TRUE(options.auto_limits);
  EXPECT_FALSE(options.fitaabb);
  EXPECT_FALSE(options.compress);
  EXPECT_EQ(options.euler_seq, mjcf_parser::model::EulerSeq::xyz);
}

// Each of the five compared settings differs from its default in the test above, so one that new_
// failed to copy would show up as unequal.
TEST(CompileOptions, TakesEveryWrittenSetting) {
  mjcf_parser::model::Compiler compiler;
  compiler.angle = mjcf_parser::model::Angle::radian;
  compiler.euler_seq = mjcf_parser::model::EulerSeq::zyx;
  compiler.auto_limits = false;
  compiler.fitaabb = true;
  compiler.compress = true;
  compiler.mesh_dir = "meshes";
  const auto options = mjcf2vsd::context::CompileOptions::new_(compiler);
  EXPECT_EQ(options, (mjcf2vsd::context::CompileOptions{mjcf_parser::model::Angle::radian, false, true, true,
                                                        mjcf_parser::model::EulerSeq::zyx}));
}

// One row of the table. An empty error means the call must succeed, and then a nullopt in expected
// is itself a valid answer: no limit applies. With a non-empty error, expected is not looked at.
struct RangeCase {
  LimitedType limited;
  bool auto_limits;
  std::optional<std::array<float, 2>> range;
  std::optional<Range> expected;
  std::string error;
};

// False drops the range whatever else is set, and True takes it, with a missing one read as [0,
// 0]. Auto follows the presence of a range when auto_limits is on; when it is off, a written range
// is an error and a missing one means no limit. Equal bounds such as [1, 1] pass, while reversed
// or NaN bounds do not.
TEST(ObtainRange, FollowsTheLimitedTable) {
  const std::array<float, 2> r{-1.0f, 2.0f};
  const std::string b = "ctrlrange is set, but autolimits is false and ctrllimited is auto";
  const RangeCase cases[] = {
      {LimitedType::False, true, r, std::nullopt, ""},
      {LimitedType::False, false, std::nullopt, std::nullopt, ""},
      {LimitedType::True, false, r, Range{-1.0f, 2.0f}, ""},
      {LimitedType::True, true, std::nullopt, Range{0.0f, 0.0f}, ""},
      {LimitedType::True, true, std::array<float, 2>{1.0f, 1.0f}, Range{1.0f, 1.0f}, ""},
      {LimitedType::Auto, true, r, Range{-1.0f, 2.0f}, ""},
      {LimitedType::Auto, true, std::nullopt, std::nullopt, ""},
      {LimitedType::Auto, false, r, std::nullopt, b},
      {LimitedType::Auto, false, std::nullopt, std::nullopt, ""},
      {LimitedType::True, true, std::array<float, 2>{1.0f, -1.0f}, std::nullopt,
       "Range lower bound must be less than or equal to upper bound: [1.0, -1.0]"},
      {LimitedType::Auto, true, std::array<float, 2>{std::nanf(""), 1.0f}, std::nullopt,
       "Range lower bound must be less than or equal to upper bound: [NaN, 1.0]"},
  };
  for (const auto& c : cases) {
    // Puts both inputs in one number for the failure output: the tens hold the LimitedType value
    // and the last digit is auto_limits.
    SCOPED_TRACE(static_cast<int>(c.limited) * 10 + c.auto_limits);
    // The name "ctrl" is what the error text extends to `ctrlrange` and `ctrllimited`.
    const auto result = obtain_range(c.limited, c.range, c.auto_limits, "ctrl");
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << message(result.error());
      EXPECT_EQ(*result, c.expected);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(std::holds_alternative<mjcf2vsd::common::LoadError::Compile>(result.error().value));
      EXPECT_EQ(message(result.error()), c.error);
    }
  }
}

// The result has six entries whatever the input length: two values get four zeros after them,
// eight lose their last two, and an empty list gives all zeros.
TEST(Convert, PadsOrTruncatesToSix) {
  EXPECT_EQ(mjcf2vsd::common::convert({1.0f, 2.0f}), (std::array<float, 6>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(mjcf2vsd::common::convert({1, 2, 3, 4, 5, 6, 7, 8}), (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mjcf2vsd::common::convert({}), (std::array<float, 6>{}));
}

// Written values replace defaults from the front, and the rest keep their default. Writing only
// 0.01 over DEFAULT_SOLREF gives {0.01, 1}, so the second number stays 1 and does not become 0.
// Values beyond the array's size are dropped.
TEST(WrittenOver, ReplacesLeadingEntriesOnly) {
  using mjcf2vsd::common::written_over;
  EXPECT_EQ(written_over(std::nullopt, mjcf2vsd::common::DEFAULT_SOLREF), mjcf2vsd::common::DEFAULT_SOLREF);
  EXPECT_EQ(written_over(std::vector<float>{0.01f}, mjcf2vsd::common::DEFAULT_SOLREF),
            (std::array<float, 2>{0.01f, 1.0f}));
  EXPECT_EQ(written_over(std::vector<float>{0.8f}, mjcf2vsd::common::DEFAULT_SOLIMP),
            (std::array<float, 5>{0.8f, 0.95f, 0.001f, 0.5f, 2.0f}));
  EXPECT_EQ(written_over(std::vector<float>{1, 2, 3, 4}, std::array<float, 3>{}), (std::array<float, 3>{1, 2, 3}));
}

// With both numbers positive they act as a time t and a ratio r, and the expected values follow d
// = 2 / t and k = 1 / (t * r)^2. For {0.01, 0.5}, d is 2 / 0.01 = 200 and k is 1 / 0.005^2 =
// 40000. Otherwise the pair is stiffness and damping with their signs flipped.
TEST(SpringFromSolref, TimeConstantOrDirectForm) {
  using mjcf2vsd::common::spring_from_solref;
  const auto soft = spring_from_solref({0.02f, 1.0f});
  EXPECT_FLOAT_EQ(soft.k, 2500.0f);
  EXPECT_FLOAT_EQ(soft.d, 100.0f);
  const auto stiff = spring_from_solref({0.01f, 0.5f});
  EXPECT_FLOAT_EQ(stiff.k, 40000.0f);
  EXPECT_FLOAT_EQ(stiff.d, 200.0f);
  const auto direct = spring_from_solref({-100.0f, -10.0f});
  EXPECT_EQ(direct.k, 100.0f);
  EXPECT_EQ(direct.d, 10.0f);
  // Only one positive value: the direct form, negated.
  const auto mixed = spring_from_solref({0.02f, 0.0f});
  EXPECT_EQ(mixed.k, -0.02f);
  EXPECT_EQ(mixed.d, -0.0f);
}

// Bad numbers must come back as an error value, with the caller's source tag at the end after a
// space. The default set passes; changing only the last number to 0.5, or only the fourth to 1.0,
// is enough to be rejected.
TEST(ImpedanceFromSolimp, ConstructorConditionsBecomeCompileErrorsWithTheSourceTag) {
  using mjcf2vsd::common::impedance_from_solimp;
  ASSERT_TRUE(impedance_from_solimp(mjcf2vsd::common::DEFAULT_SOLIMP, "at line: 3").has_value());
  const std::array<float, 5> bad_power{0.9f, 0.95f, 0.001f, 0.5f, 0.5f};
  const auto error = impedance_from_solimp(bad_power, "at line: 3");
  ASSERT_FALSE(error.has_value());
  EXPECT_TRUE(message(error.error()).ends_with(" at line: 3")) << message(error.error());
  const std::array<float, 5> bad_middle{0.9f, 0.95f, 0.001f, 1.0f, 2.0f};
  EXPECT_FALSE(impedance_from_solimp(bad_middle, "x").has_value());
}

// Both ends of 0 to 1 are allowed, and one bad channel rejects the whole colour. NaN compares
// false with everything, so a check written as "below 0 or above 1" would let it through; the NaN
// case guards against that.
TEST(CheckedColor, RangeAndNaN) {
  using mjcf2vsd::common::checked_color;
  EXPECT_TRUE(checked_color({0, 0.5f, 1, 1}, "at line: 1").has_value());
  const auto error = checked_color({1.5f, 0, 0, 1}, "at line: 7");
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(message(error.error()), "Color must be in the range 0.0..=1.0:[1.5, 0.0, 0.0, 1.0] at line: 7");
  EXPECT_FALSE(checked_color({std::nanf(""), 0, 0, 1}, "").has_value());
  EXPECT_FALSE(checked_color({0, 0, -0.1f, 1}, "").has_value());
}

}  // namespace
