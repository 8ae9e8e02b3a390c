/*
 * Checks how fixed tendons are compiled, both as a list of sections and one tendon at a time,
 * under given compile options. Most cases start from the valid tendon returned by fixed(), change
 * a few attributes, and read back the spring, rest length, limit and friction values. Sections are
 * joined in document order, and a bad attribute gives an error result whose message is compared in
 * full.
 */
#include "mjcf2vsd/compile/tendon.hpp"

#include <gtest/gtest.h>

namespace n2_tendon_test {

namespace {

namespace model = mjcf_parser::model;
namespace vsd = velkora_scene_descriptor::tendon;
using mjcf2vsd::compile::tendon::compile;
using mjcf2vsd::context::CompileOptions;

// Smallest useful baseline: two joints with opposite weights and no spring, limit or friction
// attributes, so whatever a case sees beyond the defaults comes from what it sets itself. The info
// text is the source position that some error messages carry.
model::Fixed fixed() {
  model::Fixed f;
  f.name = "t";
  f.joint = {{"a", 1.0f, ""}, {"b", -1.0f, ""}};
  f.info = "at line: 4";
  return f;
}

TEST(TendonCompile, EmptySections) {
  // No section and a section without tendons both succeed with an empty list.
  const CompileOptions options;
  ASSERT_TRUE(compile(std::vector<model::Tendon>{}, options)->empty());
  ASSERT_TRUE(compile(std::vector<model::Tendon>{model::Tendon{}}, options)->empty());
}

TEST(TendonCompile, DefaultsAndNodes) {
  model::Tendon first, second;
  first.fixed.push_back(fixed());
  second.fixed.push_back(fixed());
  // The two tendons are otherwise identical, so the name is what shows that the order of the
  // sections is kept.
  second.fixed.back().name = "u";
  const auto out = compile(std::vector<model::Tendon>{first, second}, CompileOptions{});
  ASSERT_TRUE(out.has_value()) << out.error().message();
  ASSERT_EQ(out->size(), 2u);
  const auto& t = (*out)[0];
  EXPECT_EQ(t.name, "t");
  EXPECT_EQ((*out)[1].name, "u");
  ASSERT_EQ(t.joints.size(), 2u);
  EXPECT_EQ(t.joints[0].joint_name, "a");
  EXPECT_EQ(t.joints[0].weight, 1.0f);
  EXPECT_EQ(t.joints[1].joint_name, "b");
  EXPECT_EQ(t.joints[1].weight, -1.0f);
  // The default limit spring fits a time constant of 0.02 with a damping ratio of 1: 1 / 0.02² =
  // 2500 for stiffness and 2 / 0.02 = 100 for damping.
  EXPECT_FLOAT_EQ(t.limit_force.spring.k, 2500.0f);
  EXPECT_FLOAT_EQ(t.limit_force.spring.d, 100.0f);
  EXPECT_EQ(t.limit_force.impedance, velkora_scene_descriptor::force::Impedance{});
  EXPECT_EQ(t.spring, std::nullopt);
  // Without a springlength the rest length is left to be determined automatically, which is a
  // different state from a fixed length of zero.
  EXPECT_TRUE(std::holds_alternative<vsd::Automatic>(t.spring_length));
  EXPECT_EQ(t.frictionloss, 0.0f);
  EXPECT_FLOAT_EQ(t.friction_damping.damping, 100.0f);
  EXPECT_FLOAT_EQ(t.friction_damping.impedance, 0.9f);
  EXPECT_EQ(t.limit, std::nullopt);
}

TEST(TendonCompile, Springs) {
  struct Case {
    std::optional<float> stiffness, damping;
    std::optional<velkora_scene_descriptor::force::StiffnessDamping> spring;
    std::string error;
  };
  // NaN compares false with everything, so a plain "less than zero" test would let it pass. It
  // must be rejected like a negative value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Writing one of the two values creates a spring with the other at zero; writing neither creates
  // no spring. When both are negative the stiffness message is expected, so stiffness is checked
  // before damping.
  const Case cases[] = {
      {{}, {}, std::nullopt, ""},
      {10.0f, {}, velkora_scene_descriptor::force::StiffnessDamping{10.0f, 0.0f}, ""},
      {{}, 2.0f, velkora_scene_descriptor::force::StiffnessDamping{0.0f, 2.0f}, ""},
      {-1.0f, -1.0f, std::nullopt, "stiffness must be non-negative"},
      {nan, {}, std::nullopt, "stiffness must be non-negative"},
      {1.0f, -2.0f, std::nullopt, "damping must be non-negative"},
  };
  for (const auto& c : cases) {
    auto f = fixed();
    f.stiffness = c.stiffness;
    f.damping = c.damping;
    const auto out = compile(f, CompileOptions{});
    // A non-empty error text marks a case that must fail, and such a case has no spring to
    // compare.
    if (!c.error.empty()) {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->spring, c.spring);
  }
}

TEST(TendonCompile, SpringLength) {
  auto f = fixed();
  // The number of values selects the alternative: one gives a fixed rest length, two give a rest
  // range of lower and upper bound.
  f.springlength = {0.3f};
  EXPECT_EQ(std::get<vsd::Fixed>(compile(f, CompileOptions{})->spring_length).value, 0.3f);
  f.springlength = {0.2f, 0.4f};
  const auto range = std::get<vsd::RestRange>(compile(f, CompileOptions{})->spring_length).value;
  EXPECT_EQ(range.lower, 0.2f);
  EXPECT_EQ(range.upper, 0.4f);
  // A reversed pair is an error; the bounds are not swapped silently.
  f.springlength = {2.0f, 1.0f};
  const auto failed = compile(f, CompileOptions{});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Range lower bound must be less than or equal to upper bound: [2.0, 1.0]");
}

TEST(TendonCompile, Limits) {
  using model::LimitedType;
  using velkora_scene_descriptor::physics::Range;
  struct Case {
    std::optional<LimitedType> limited;
    bool auto_limits;
    std::optional<Range> limit;
    bool fails;
  };
  // An unset limited attribute follows auto_limits, which turns a written range into a limit. An
  // explicit True or False decides regardless of that option. The last row leaves the choice open
  // with auto_limits off, and a written range is then an error rather than being ignored.
  const Case cases[] = {
      {{}, true, Range{-0.1f, 0.1f}, false},
      {LimitedType::False, true, std::nullopt, false},
      {LimitedType::True, false, Range{-0.1f, 0.1f}, false},
      {{}, false, std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto f = fixed();
    f.limited = c.limited;
    f.range = std::array<float, 2>{-0.1f, 0.1f};
    CompileOptions options;
    options.auto_limits = c.auto_limits;
    const auto out = compile(f, options);
    ASSERT_EQ(out.has_value(), !c.fails);
    if (out) {
      EXPECT_EQ(out->limit, c.limit);
    }
  }
}

TEST(TendonCompile, FrictionAndImpedances) {
  auto f = fixed();
  f.frictionloss = 0.5f;
  // One value is enough here. Damping becomes 2 / 0.04 = 50, half the default of 100 because the
  // time constant is doubled.
  f.solreffriction = std::vector<float>{0.04f};
  f.solimpfriction = std::vector<float>{0.7f};
  // The second entry is dmax, which is read back below as 0.9.
  f.solimplimit = std::vector<float>{0.8f, 0.9f};
  const auto out = compile(f, CompileOptions{});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->frictionloss, 0.5f);
  EXPECT_FLOAT_EQ(out->friction_damping.damping, 50.0f);
  EXPECT_FLOAT_EQ(out->friction_damping.impedance, 0.7f);
  EXPECT_EQ(out->limit_force.impedance.dmax, 0.9f);
  // The third entry is the width, which must be greater than zero. The rest of the tendon is
  // unchanged and compiled before, so the failure comes from this value alone.
  f.solimpfriction = std::vector<float>{0.7f, 0.9f, 0.0f};
  const auto failed = compile(f, CompileOptions{});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "assertion failed: slf.width > 0.0 at line: 4");
}

}  // namespace

}  // namespace n2_tendon_test
