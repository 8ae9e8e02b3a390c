/*
 * Checks how parsed MJCF actuators become descriptor actuators. Except for adhesion, compiling one
 * actuator has three outcomes: an error, a success holding an actuator, or a success holding
 * nothing, which means it was skipped with a warning. The fixture supplies the joint and tendon
 * names and ranges that targets are looked up in, and captures the log so that skips can be
 * verified by their exact text. The last tests cover whole lists, where order, skipping and
 * stopping at an error matter, and the range checks.
 */
#include "mjcf2vsd/compile/actuator.hpp"

#include <gtest/gtest.h>

#include <tarven_log_testing/log_capture.hpp>

namespace {

using tarven_log_testing::LogCapture;

namespace model = mjcf_parser::model;
namespace vsd = velkora_scene_descriptor::actuator;
using mjcf2vsd::compile::actuator::compile;
using mjcf2vsd::context::ActuatorContext;
using mjcf2vsd::context::CompileOptions;
using velkora_scene_descriptor::physics::Range;

// The options are declared before the context because the context is built from them. A test may
// still change them afterwards: the context sees the new value, which the range inheritance test
// relies on.
struct Fixture : ::testing::Test {
  CompileOptions options;
  // In order: joints with a range, free joints, ball joints, and tendons with a range. The kind of
  // joint decides both the target type and whether a damping ratio is accepted.
  ActuatorContext context{{{"hinge", Range{-1.0f, 3.0f}}}, {"root"}, {"ball"}, {{"tend", Range{0.0f, 2.0f}}}, options};
  LogCapture log;
};

using ActuatorCompile = Fixture;

TEST_F(ActuatorCompile, MotorTransmissionAndGear) {
  // An empty target marks a case that must be skipped; its expected_gear is then not looked at.
  struct Case {
    std::optional<std::string> joint, tendon;
    std::optional<std::vector<float>> gear;
    std::optional<vsd::ActuatorTarget> target;
    std::array<float, 6> expected_gear;
  };
  // A free joint becomes a FloatingBase target, and a joint wins when a tendon is named too. Gear
  // is filled up with zeros to six values, so {2, 3} becomes {2, 3, 0, 0, 0, 0}, while an empty
  // list counts like a missing one and gives a leading 1.
  const Case cases[] = {
      {"root", {}, {}, vsd::FloatingBase{"root"}, {1, 0, 0, 0, 0, 0}},
      {"hinge", "tend", std::vector<float>{2, 3}, vsd::JointTarget{"hinge"}, {2, 3, 0, 0, 0, 0}},
      {{}, "tend", std::vector<float>{}, vsd::TendonTarget{"tend"}, {1, 0, 0, 0, 0, 0}},
      {{}, {}, {}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    model::Motor motor;
    motor.name = "m";
    motor.joint = c.joint;
    motor.tendon = c.tendon;
    motor.gear = c.gear;
    const auto out = compile(motor, context);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->has_value(), c.target.has_value());
    // A skipped actuator leaves the inner optional empty, so the checks below must not dereference
    // it.
    if (!c.target) continue;
    EXPECT_EQ((*out)->target, *c.target);
    EXPECT_EQ((*out)->gear, c.expected_gear);
    EXPECT_TRUE(std::holds_alternative<vsd::Motor>((*out)->actuator_type));
  }
  // The whole log is compared, which also proves that the three cases with a target logged
  // nothing.
  EXPECT_EQ(log.text(),
            "mjcf2vsd::compile::actuator|warning|Ignored motor actuator:m with unsupport transmission types: "
            "jointinparent, site, refsite, body\n");
}

TEST_F(ActuatorCompile, GeneralParameters) {
  model::General general;
  general.joint = "hinge";
  // Parameter lists are brought to exactly three values: {2} is padded to {2, 0, 0}, and the four
  // bias values lose their last one, 7.
  general.dynprm = std::vector<float>{2};
  general.gainprm = std::vector<float>{5};
  general.biasprm = std::vector<float>{0, -10, -1, 7};
  general.dyntype = model::DynType::Filter;
  general.biastype = model::BiasType::Affine;
  general.actrange = std::array<float, 2>{0, 1};
  const auto out = compile(general, context);
  ASSERT_TRUE(out.has_value() && out->has_value());
  const auto& param = std::get<vsd::General>((*out)->actuator_type).param;
  EXPECT_EQ(param.dynprm, (std::vector<float>{2, 0, 0}));
  EXPECT_EQ(param.gainprm, (std::vector<float>{5, 0, 0}));
  EXPECT_EQ(param.biasprm, (std::vector<float>{0, -10, -1}));
  EXPECT_EQ(param.dyntype, vsd::DynType::Filter);
  EXPECT_EQ(param.gain, vsd::GainType::Fixed);
  EXPECT_EQ(param.bias, vsd::BiasType::Affine);
  EXPECT_EQ(param.actrange, (Range{0, 1}));
  EXPECT_FALSE(param.actearly);

  // With nothing set, dynprm and gainprm start with 1 and biasprm is all zero. These defaults
  // apply to a missing list only; a short list is padded with zeros.
  model::General plain;
  plain.joint = "hinge";
  const auto defaults = std::get<vsd::General>((*compile(plain, context))->actuator_type).param;
  EXPECT_EQ(defaults.dynprm, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(defaults.gainprm, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(defaults.biasprm, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(defaults.actrange, std::nullopt);

  // The first dynamics parameter is checked even though no dyntype is set. Zero is rejected, but
  // NaN is accepted below, as expected of a check of the form value <= 0, which is false for NaN.
  plain.dynprm = std::vector<float>{0};
  const auto failed = compile(plain, context);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "dynprm[0] must be positive");
  plain.dynprm = std::vector<float>{std::numeric_limits<float>::quiet_NaN()};
  EXPECT_TRUE(compile(plain, context).has_value());
}

// A model that is not supported is no error: the result is a success without an actuator, so the
// rest of a document can still compile.
TEST_F(ActuatorCompile, GeneralUnsupportedModelsAreSkipped) {
  model::General muscle;
  muscle.name = "g";
  muscle.joint = "hinge";
  muscle.dyntype = model::DynType::Muscle;
  model::General user_gain;
  user_gain.joint = "hinge";
  user_gain.gaintype = model::GainType::User;
  model::General user_bias;
  user_bias.joint = "hinge";
  user_bias.biastype = model::BiasType::Muscle;
  model::General site_only;
  site_only.name = "s";
  // The order of this list is the order of the expected log lines.
  for (const auto* g : {&muscle, &user_gain, &user_bias, &site_only}) {
    const auto out = compile(*g, context);
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->has_value());
  }
  const std::string t = "mjcf2vsd::compile::actuator|warning|";
  // The first three cases log two lines each, one for the unsupported value and one naming the
  // dropped actuator, with <unnamed> where no name was set. The last case has no joint or tendon
  // and logs only the transmission line.
  EXPECT_EQ(log.text(), t + "Muscle dyntype is not supported yet, will be ignored\n" + t +
                            "Ignored general actuator:g with unsupported dyntype:Muscle\n" + t +
                            "User gaintype is not supported yet, will be ignored\n" + t +
                            "Ignored general actuator:<unnamed> with unsupported gaintype:User\n" + t +
                            "Muscle biastype is not supported yet, will be ignored\n" + t +
                            "Ignored general actuator:<unnamed> with unsupported biastype:Muscle\n" + t +
                            "Ignored general actuator:s with unsupport transmission types: jointinparent, site, "
                            "refsite, body\n");
}

TEST_F(ActuatorCompile, PositionServo) {
  const float inf = std::numeric_limits<float>::infinity();
  // An empty error text marks a case that must compile.
  struct Case {
    std::optional<std::string> joint, tendon;
    std::optional<float> kv, dampratio;
    std::optional<std::vector<float>> gear;
    std::string error;
  };
  // A negative or infinite kv is rejected, while -0 passes because it compares equal to 0. A
  // damping ratio needs a plain joint and a usable gear[0]; tendons, ball joints and free joints
  // are refused. The last case gives no gear and passes on the default leading 1.
  const Case cases[] = {
      {"hinge", {}, -1.0f, {}, {}, "Position actuator p has invalid kv: -1"},
      {"hinge", {}, inf, {}, {}, "Position actuator p has invalid kv: inf"},
      {"hinge", {}, 0.0f, {}, {}, ""},
      {"hinge", {}, -0.0f, {}, {}, ""},
      {"hinge", {}, {}, -2.0f, {}, "Position actuator p has invalid dampratio: -2"},
      {"hinge", {}, {}, 1.0f, std::vector<float>{0}, "Position actuator p with dampratio requires non-zero finite gear[0]"},
      {{}, "tend", {}, 1.0f, {}, "Position actuator p with dampratio cannot be attached to tendon tend yet"},
      {"ball", {}, {}, 1.0f, {},
       "Position actuator p with dampratio cannot be attached to ball joint ball (multi-DoF joints require explicit kv)"},
      {"root", {}, {}, 1.0f, {},
       "Position actuator p with dampratio cannot be attached to free joint root (multi-DoF joints require explicit kv)"},
      {"hinge", {}, {}, 1.0f, {}, ""},
  };
  for (const auto& c : cases) {
    model::Position position;
    position.name = "p";
    position.joint = c.joint;
    position.tendon = c.tendon;
    position.kv = c.kv;
    position.dampratio = c.dampratio;
    position.gear = c.gear;
    const auto out = compile(position, context);
    if (!c.error.empty()) {
      ASSERT_FALSE(out.has_value()) << c.error;
      EXPECT_EQ(out.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(out.has_value() && out->has_value());
    const auto& param = std::get<vsd::Position>((*out)->actuator_type).param;
    EXPECT_EQ(param.damping_type, c.dampratio ? vsd::DampingType::Dampratio : vsd::DampingType::Kv);
    // These constants are enough because the cases that succeed use only kv = ±0 or dampratio = 1.
    // A new passing case with another value needs its own expected value here.
    EXPECT_EQ(param.damping_value, c.dampratio ? 1.0f : 0.0f);
    EXPECT_EQ(param.kp, 1.0f);
    EXPECT_EQ(param.timeconst, 0.0f);
  }
}

TEST_F(ActuatorCompile, PositionInheritsTheTargetRange) {
  model::Position position;
  position.joint = "hinge";
  // The factor scales the target's range about its middle. For the hinge, [-1, 3] has middle 1 and
  // half width 2; half of that gives [1 - 1, 1 + 1] = [0, 2].
  position.inherit_range = 0.5f;
  const auto out = compile(position, context);
  ASSERT_TRUE(out.has_value() && out->has_value());
  EXPECT_EQ((*out)->ctrlrange, (Range{0.0f, 2.0f}));

  // The joint has to be cleared because it would take precedence over the tendon. The factor 1
  // keeps the tendon's range [0, 2] unchanged.
  position.joint.reset();
  position.tendon = "tend";
  position.inherit_range = 1.0f;
  EXPECT_EQ((*compile(position, context))->ctrlrange, (Range{0.0f, 2.0f}));

  // An inherited range counts as a ctrlrange that was set. With autolimits off and ctrllimited
  // left at auto, nothing says whether it applies, and that is an error.
  options.auto_limits = false;
  position.tendon.reset();
  position.joint = "hinge";
  const auto failed = compile(position, context);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "ctrlrange is set, but autolimits is false and ctrllimited is auto");

  // A joint that is not in the context has no range to inherit. The control range therefore stays
  // empty and the autolimits conflict does not arise, although autolimits is still off.
  position.joint = "unknown";
  EXPECT_EQ((*compile(position, context))->ctrlrange, std::nullopt);
}

TEST_F(ActuatorCompile, VelocityAndAdhesionGains) {
  model::Velocity velocity;
  velocity.joint = "hinge";
  EXPECT_EQ(std::get<vsd::Velocity>((*compile(velocity, context))->actuator_type).kv, 1.0f);
  model::Adhesion adhesion;
  adhesion.body = "hand";
  // Adhesion acts on a body rather than a joint or tendon, so its result holds the actuator
  // directly, without the inner optional for skipping.
  const auto out = compile(adhesion, context);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(std::get<vsd::Adhesion>(out->actuator_type).gain, 1.0f);
  EXPECT_EQ(out->target, vsd::ActuatorTarget{vsd::LinkTarget{"hand"}});
  model::Velocity orphan;
  orphan.name = "v";
  EXPECT_FALSE(compile(orphan, context)->has_value());
  EXPECT_EQ(log.text(),
            "mjcf2vsd::compile::actuator|warning|Ignored velocity actuator:v with unsupport transmission types: "
            "jointinparent, site, refsite, body\n");
}

TEST_F(ActuatorCompile, ListKeepsOrderSkipsAndStopsAtTheFirstError) {
  // The middle motor gets neither joint nor tendon, which makes it the one that is skipped.
  model::Motor a, skipped, c;
  a.name = "a";
  a.joint = "hinge";
  c.name = "c";
  c.tendon = "tend";
  model::General broken;
  broken.joint = "hinge";
  broken.dynprm = std::vector<float>{-1};
  model::Actuator first, second;
  first.actuators = {a, skipped};
  second.actuators = {c};
  // compile_declared keeps one slot for each declared actuator, empty where it was skipped, so
  // positions still match the document: 2 + 1 gives 3 slots. The list form of compile drops the
  // empty slots and leaves 2, in document order across both sections.
  const auto declared = mjcf2vsd::compile::actuator::compile_declared({first, second}, context);
  ASSERT_TRUE(declared.has_value());
  ASSERT_EQ(declared->size(), 3u);
  EXPECT_FALSE((*declared)[1].has_value());
  const auto kept = compile(std::vector<model::Actuator>{first, second}, context);
  ASSERT_TRUE(kept.has_value());
  ASSERT_EQ(kept->size(), 2u);
  EXPECT_EQ((*kept)[0].name, "a");
  EXPECT_EQ((*kept)[1].name, "c");

  model::Actuator failing;
  failing.actuators = {a, c, broken, skipped};
  // The log already holds the warnings for the skipped motor from the two calls above, so only a
  // comparison with this snapshot shows whether the failing call added one.
  const std::string before = log.text();
  const auto failed = compile(std::vector<model::Actuator>{failing}, context);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "dynprm[0] must be positive");
  EXPECT_EQ(log.text(), before);  // the element after the error is never compiled
}

TEST_F(ActuatorCompile, RangeErrors) {
  model::Motor motor;
  motor.joint = "hinge";
  motor.ctrllimited = model::LimitedType::True;
  // Limiting without giving a range yields [0, 0], not an absent range. Equal bounds are valid;
  // only a lower bound above the upper one is refused, as the force range below shows.
  EXPECT_EQ((*compile(motor, context))->ctrlrange, (Range{0, 0}));
  motor.forcerange = std::array<float, 2>{1, -1};
  const auto failed = compile(motor, context);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "Range lower bound must be less than or equal to upper bound: [1.0, -1.0]");
}

}  // namespace
