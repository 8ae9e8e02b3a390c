// Force models a constraint row would fault on mid-step are refused when the world is
// compiled: the limit force of a joint that gets a limit row, every geometry's contact
// model and the contact override.

#include <limits>
#include <string>
#include <string_view>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "tarvensim_hl/compile/options/compile_solver_options.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
namespace force = velkora_scene_descriptor::force;

/// An impedance curve the step evaluates (span and width above 0.001) with `power`.
force::ConstraintForceModel curve(float power) {
  force::ImpedanceSpring spring;
  spring.impedance.width = 0.01f;
  spring.impedance.power = power;
  return force::ImpedanceModel{spring};
}

/// "Invalid force model of {owner}: ..." for a power of 0.5.
std::string power_problem(std::string_view owner) {
  return fmt::format("Invalid force model of {}: impedance power must be at least 1, got 0.5", owner);
}

Joint limited(JointType type, force::ConstraintForceModel model, float lower, float upper) {
  Joint j = joint(type, Eigen::Vector3f::UnitY(), "hinge");
  j.limit_force = model;
  j.pos_limit.lower = lower;
  j.pos_limit.upper = upper;
  return j;
}

vsd::World arm_with(Joint j) { return world_of({body(link("arm", {0, 0, 1}, {j}, {unit_box()}))}); }

TEST(ForceModelCompile, ALimitedJointsCurveMustBeEvaluable) {
  EXPECT_EQ(compile_failure(arm_with(limited(JointType::Revolute, curve(0.5f), -1.0f, 1.0f))),
            power_problem("joint \"hinge\""));
  // One finite bound is enough for a limit row.
  const float inf = std::numeric_limits<float>::infinity();
  Joint one_sided = limited(JointType::Slide, curve(0.5f), -inf, 0.3f);
  one_sided.name.reset();
  EXPECT_EQ(compile_failure(arm_with(one_sided)), power_problem("joint #0"));
  // A ball joint always has a limit row.
  EXPECT_EQ(compile_failure(arm_with(limited(JointType::Ball, curve(0.5f), -inf, inf))),
            power_problem("joint \"hinge\""));
}

TEST(ForceModelCompile, AJointWithoutALimitRowAndUsableCurvesCompile) {
  const float inf = std::numeric_limits<float>::infinity();
  compiled(arm_with(limited(JointType::Revolute, curve(0.5f), -inf, inf)));
  compiled(arm_with(limited(JointType::Revolute, curve(1.0f), -1.0f, 1.0f)));
  force::ConstraintForceModel flat = curve(0.5f);
  std::get<force::ImpedanceModel>(flat).value.impedance.width = 0.0f;  // a degenerate curve is a constant
  compiled(arm_with(limited(JointType::Revolute, flat, -1.0f, 1.0f)));
}

TEST(ForceModelCompile, EveryGeometrysContactModelMustBeEvaluable) {
  Geometry floor = geom(ShapeType::InfinitePlane, {0, 0, 0});
  floor.physics_material.contact_model = curve(0.5f);
  EXPECT_EQ(compile_failure(world_of({}, {floor})), power_problem("geometry #0"));
  Geometry box = unit_box();
  box.name = "box";
  box.physics_material.contact_model = curve(0.5f);
  EXPECT_EQ(compile_failure(world_of({body(link("arm", {0, 0, 1}, {}, {box}), true)})),
            power_problem("geometry \"box\""));
}

TEST(ForceModelCompile, TheContactOverrideMustBeEvaluable) {
  velkora_scene_descriptor::physics::SimulateOption option;
  force::Impedance impedance;
  impedance.width = 0.01f;
  impedance.power = 0.5f;
  option.override_contact_force = velkora_scene_descriptor::physics::ImpedanceOverride{std::nullopt, impedance};
  const auto options = tarvensim_hl::compile::options::compile_options(option);
  ASSERT_FALSE(options.has_value());
  EXPECT_EQ(options.error().message(), power_problem("override_contact_force"));
}

}  // namespace
