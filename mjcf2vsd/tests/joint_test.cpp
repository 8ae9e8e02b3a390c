/*
 * Builds Joint values by hand, compiles them and checks limits, limit forces, springs, friction
 * and unit conversion. The compile options matter here: the angle unit decides whether rotational
 * values are converted to radians, and auto_limits decides whether a range counts when limited is
 * not written. Valid joints go through compiled, while the error cases call compile directly to
 * read the message. The last test works on finished bodies instead and collects joint names and
 * ranges from their link trees.
 */
#include "mjcf2vsd/compile/multibody.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace joint_test {

namespace {

namespace vsd = velkora_scene_descriptor;
using mjcf2vsd::compile::multibody::compile;
using mjcf2vsd::context::CompileOptions;
using mjcf_parser::model::Joint;
using mjcf_parser::model::JointType;
using mjcf_parser::model::LimitedType;

// A range from −inf to inf stands for a joint without limits.
constexpr float inf = std::numeric_limits<float>::infinity();

// A failed compile is reported with its message and replaced by a default joint, so the caller's
// checks still run.
vsd::multibody::joint::Joint compiled(Joint joint, CompileOptions options = {}) {
  auto result = compile(std::move(joint), options);
  EXPECT_TRUE(result.has_value()) << result.error().message();
  return result.value_or(vsd::multibody::joint::Joint{});
}

TEST(JointCompile, NoAttributes) {
  const auto joint = compiled({});
  EXPECT_EQ(joint.name, std::nullopt);
  EXPECT_EQ(joint.type_, vsd::multibody::joint::JointType::Revolute);
  EXPECT_EQ(joint.axis, Eigen::Vector3f(0, 0, 1));
  EXPECT_EQ(joint.ref_, 0.0f);
  EXPECT_EQ(joint.margin, 0.0f);
  EXPECT_EQ(joint.pos_limit, (vsd::physics::Range{-inf, inf}));
  // The reference stays valid because joint is a named local; on a temporary it would dangle.
  const auto& model = std::get<vsd::force::ImpedanceModel>(joint.limit_force).value;
  // These are the values for a solref of 0.02 and 1: k = 1/0.02² = 2500 and d = 2/0.02 = 100.
  EXPECT_FLOAT_EQ(model.spring.k, 2500.0f);
  EXPECT_FLOAT_EQ(model.spring.d, 100.0f);
  EXPECT_EQ(model.impedance, (vsd::force::Impedance{0.9f, 0.95f, 0.001f, 0.5f, 2.0f}));
  EXPECT_EQ(joint.actuator_force_limit, std::nullopt);
  EXPECT_EQ(joint.friction_loss, 0.0f);
  // Friction keeps only part of the same defaults: the damping 2/0.02 = 100 and the first solimp
  // value, 0.9.
  EXPECT_FLOAT_EQ(joint.friction_damping.damping, 100.0f);
  EXPECT_FLOAT_EQ(joint.friction_damping.impedance, 0.9f);
  EXPECT_FALSE(joint.spring_damper.has_value());
  EXPECT_EQ(joint.armature, 0.0f);
  EXPECT_EQ(joint.pos, Eigen::Vector3f::Zero());
}

TEST(JointCompile, PositionLimitTable) {
  CompileOptions on{}, off{}, radian{};
  off.auto_limits = false;
  radian.angle = mjcf_parser::model::Angle::radian;
  // 90 degrees in radians, the expected result wherever an angle in degrees is converted.
  const float h = 1.5707963f;
  // An explicit limited value beats auto_limits in both directions, and only when it is missing
  // does auto_limits decide. A limit without a range leaves the joint free. Hinge, ball and
  // untyped joints have their range converted from degrees, while a slide range is a length and is
  // kept: −90 becomes −1.5708 for a hinge, but −0.1 stays −0.1 for a slide.
  const struct {
    const char* label;
    std::optional<JointType> type;
    std::optional<LimitedType> limited;
    std::optional<std::array<float, 2>> range;
    CompileOptions options;
    vsd::physics::Range expected;
  } cases[] = {
      {"hinge degree auto", JointType::hinge, std::nullopt, std::array<float, 2>{-90, 90}, on, {-h, h}},
      {"unset type degree", std::nullopt, std::nullopt, std::array<float, 2>{-90, 90}, on, {-h, h}},
      {"autolimits off", JointType::hinge, std::nullopt, std::array<float, 2>{-90, 90}, off, {-inf, inf}},
      {"slide keeps", JointType::slide, std::nullopt, std::array<float, 2>{-0.1f, 0.2f}, on, {-0.1f, 0.2f}},
      {"radian keeps", JointType::hinge, std::nullopt, std::array<float, 2>{-1, 1}, radian, {-1, 1}},
      {"limited false", JointType::hinge, LimitedType::False, std::array<float, 2>{-1, 1}, radian, {-inf, inf}},
      {"limited true autolimits off", JointType::slide, LimitedType::True, std::array<float, 2>{-1, 1}, off, {-1, 1}},
      {"limited true without range", JointType::slide, LimitedType::True, std::nullopt, on, {-inf, inf}},
      {"ball", JointType::ball, std::nullopt, std::array<float, 2>{0, 90}, on, {0, h}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Joint joint;
    joint.type_ = c.type;
    joint.limited = c.limited;
    joint.range = c.range;
    const auto out = compiled(joint, c.options);
    // The difference of two infinities is NaN, so unlimited ranges are compared for equality.
    // Testing the lower end is enough, since the rows with an infinite lower end are infinite at
    // both ends.
    if (std::isinf(c.expected.lower)) {
      EXPECT_EQ(out.pos_limit, c.expected);
    } else {
      EXPECT_NEAR(out.pos_limit.lower, c.expected.lower, 1e-6f);
      EXPECT_NEAR(out.pos_limit.upper, c.expected.upper, 1e-6f);
    }
  }
}

TEST(JointCompile, LimitForceModels) {
  Joint hard;
  hard.hard_limit = true;
  // A hard limit with no solreflimit gets zero for both parameters.
  EXPECT_EQ(compiled(hard).limit_force, (vsd::force::ConstraintForceModel{vsd::force::Hard{0, 0}}));
  hard.solreflimit = std::vector<float>{0.5f, 0.2f};
  // For a hard limit the two numbers are stored as written, without the conversion to stiffness
  // and damping.
  EXPECT_EQ(compiled(hard).limit_force, (vsd::force::ConstraintForceModel{vsd::force::Hard{0.5f, 0.2f}}));

  Joint direct;
  direct.solreflimit = std::vector<float>{-1000, -10};
  // A copy: the compiled joint is a temporary.
  const auto spring = std::get<vsd::force::ImpedanceModel>(compiled(direct).limit_force).value.spring;
  // Negative values mean direct stiffness and damping, with the sign removed.
  EXPECT_EQ(spring, (vsd::force::StiffnessDamping{1000, 10}));
}

TEST(JointCompile, Springs) {
  using vsd::force::CoeffFrequencyDampingRatio;
  using vsd::force::CoeffStiffnessDamping;
  Joint sd;
  sd.springdamper = std::array<float, 2>{0.5f, 1.0f};
  // Set so that the test shows springdamper winning over a plain stiffness.
  sd.stiffness = 7.0f;
  const auto a = compiled(sd).spring_damper;
  ASSERT_TRUE(a.has_value());
  // The first springdamper value is a time and is stored as a frequency, 1/0.5 = 2; the damping
  // ratio is kept.
  EXPECT_EQ(std::get<CoeffFrequencyDampingRatio>(a->coeff).value, (vsd::force::FrequencyDampingRatio{2, 1}));

  Joint k;
  k.stiffness = 10.0f;
  // Either coefficient alone is enough to create the spring-damper, and the other one is then
  // zero.
  EXPECT_EQ(std::get<CoeffStiffnessDamping>(compiled(k).spring_damper->coeff).value,
            (vsd::force::StiffnessDamping{10, 0}));
  Joint c;
  c.damping = 3.0f;
  EXPECT_EQ(std::get<CoeffStiffnessDamping>(compiled(c).spring_damper->coeff).value,
            (vsd::force::StiffnessDamping{0, 3}));
  // With both coefficients zero no spring-damper is created, even though a rest position is
  // written.
  Joint none;
  none.stiffness = 0.0f;
  none.damping = 0.0f;
  none.springref = 90.0f;
  EXPECT_FALSE(compiled(none).spring_damper.has_value());

  Joint target;
  target.stiffness = 1.0f;
  target.springref = 90.0f;
  // The joint has no type yet, so it counts as a hinge and 90 is read as degrees. Once it is a
  // slide, the same number is a length and stays 90.
  EXPECT_NEAR(compiled(target).spring_damper->target_pos, 1.5707963f, 1e-6f);
  target.type_ = JointType::slide;
  EXPECT_EQ(compiled(target).spring_damper->target_pos, 90.0f);
}

TEST(JointCompile, ConvertedFields) {
  Joint joint;
  joint.name.emplace("j");
  joint.type_ = JointType::slide;
  joint.axis = std::array<float, 3>{0, 2, 0};
  joint.ref_ = 0.25f;
  joint.margin = 0.01f;
  joint.frictionloss = 0.3f;
  joint.solreffriction = std::vector<float>{0.04f};
  joint.solimpfriction = std::vector<float>{0.8f};
  joint.armature = 0.2f;
  joint.pos = std::array<float, 3>{1, 2, 3};
  joint.actuatorfrcrange = std::array<float, 2>{-5, 5};
  const auto out = compiled(joint);
  EXPECT_EQ(out.name, "j");
  EXPECT_EQ(out.type_, vsd::multibody::joint::JointType::Slide);
  EXPECT_EQ(out.axis, Eigen::Vector3f(0, 2, 0));  // not normalised
  EXPECT_EQ(out.ref_, 0.25f);                      // translational: no angle conversion
  EXPECT_EQ(out.margin, 0.01f);
  EXPECT_EQ(out.friction_loss, 0.3f);
  // The time constant 0.04 gives a damping of 2/0.04 = 50.
  EXPECT_FLOAT_EQ(out.friction_damping.damping, 50.0f);
  EXPECT_FLOAT_EQ(out.friction_damping.impedance, 0.8f);
  EXPECT_EQ(out.armature, 0.2f);
  EXPECT_EQ(out.pos, Eigen::Vector3f(1, 2, 3));
  // The force range is taken up because the default options have auto_limits on; the error test
  // below covers the other setting.
  EXPECT_EQ(out.actuator_force_limit, (vsd::physics::Range{-5, 5}));

  Joint hinge;
  hinge.ref_ = 180.0f;
  EXPECT_NEAR(compiled(hinge).ref_, 3.1415926f, 1e-6f);
  hinge.solreffriction = std::vector<float>{-3, -4};
  // In the direct form the second value is the damping, so −4 becomes 4 and the −3 plays no part.
  EXPECT_EQ(compiled(hinge).friction_damping.damping, 4.0f);
}

TEST(JointCompile, Errors) {
  CompileOptions off{};
  off.auto_limits = false;
  // NaN compares false with everything, so a plain "less than zero" test would let it through. Its
  // row makes sure that it is rejected like a negative number.
  const auto nan = std::nanf("");
  const struct {
    const char* label;
    Joint joint;
    CompileOptions options;
    std::string message;
  } cases[] = {
      {"negative stiffness", [] { Joint j; j.stiffness = -1.0f; return j; }(), {}, "stiffness must be non-negative"},
      {"NaN stiffness", [&] { Joint j; j.stiffness = nan; return j; }(), {}, "stiffness must be non-negative"},
      {"negative damping", [] { Joint j; j.damping = -1.0f; return j; }(), {}, "damping must be non-negative"},
      {"hard negative", [] { Joint j; j.hard_limit = true; j.solreflimit = std::vector<float>{-1}; return j; }(), {},
       "bounce and erp can not be negative"},
      {"actuator force range without autolimits",
       [] { Joint j; j.actuatorfrcrange = std::array<float, 2>{-1, 1}; return j; }(), off,
       "actuator forcerange is set, but autolimits is false and actuator forcelimited is auto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = compile(c.joint, c.options);
    // Stops here on an unexpected success, since error() may only be read from a failed result.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.message);
  }
  // A solimp power of 0.5 and a middle of 0 are both rejected. Only the end of the message is
  // checked, to show that the location is appended; the rows above leave info unset and expect no
  // suffix.
  const struct {
    const char* label;
    Joint joint;
  } solimp_cases[] = {
      {"solimplimit power", [] { Joint j; j.solimplimit = std::vector<float>{0.9f, 0.95f, 0.001f, 0.5f, 0.5f}; j.info = "at line: 9"; return j; }()},
      {"solimpfriction middle", [] { Joint j; j.solimpfriction = std::vector<float>{0.9f, 0.95f, 0.001f, 0.0f}; j.info = "at line: 9"; return j; }()},
  };
  for (const auto& c : solimp_cases) {
    SCOPED_TRACE(c.label);
    const auto result = compile(c.joint, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message().ends_with(" at line: 9")) << result.error().message();
  }
}

TEST(JointOptions, NamedLimitedAndBallJointsOnly) {
  using vsd::multibody::joint::JointType;
  vsd::multibody::body::Body root;
  root.free = vsd::multibody::joint::FreeJoint{"root", 0, 0};
  // Has a limit but no name, so there is no key to store it under and it must not appear in the
  // result.
  vsd::multibody::joint::Joint unnamed_limited;
  unnamed_limited.pos_limit = {-1, 1};
  vsd::multibody::joint::Joint ball;
  ball.name = "ball";
  ball.type_ = JointType::Ball;
  vsd::multibody::joint::Joint half;
  half.name = "half";
  // One finite end is enough for the joint to count as limited.
  half.pos_limit = {0, inf};
  root.link.joints = {unnamed_limited, ball};
  // Placed on a child link to show that the search goes down the link tree and not just over the
  // root's joints.
  vsd::multibody::link::Link child;
  child.joints = {half};
  root.link.children.push_back(child);
  vsd::multibody::body::Body fixed;
  // A free joint without a name adds nothing to the set of names.
  fixed.free = vsd::multibody::joint::FreeJoint{std::nullopt, 0, 0};

  const auto options = mjcf2vsd::compile::multibody::get_joint_options({root, fixed});
  EXPECT_EQ(options.joint_ranges, (std::map<std::string, vsd::physics::Range>{{"half", {0, inf}}}));
  EXPECT_EQ(options.free_joint_names, (std::set<std::string>{"root"}));
  EXPECT_EQ(options.ball_joint_names, (std::set<std::string>{"ball"}));
}

}  // namespace

}  // namespace joint_test
