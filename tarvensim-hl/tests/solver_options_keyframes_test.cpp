/*
 * Checks how simulation options and keyframes become compiled model data. The option tests call
 * compile_options directly on a SimulateOption and look at the resulting values or the error
 * message. The keyframe tests compile a whole world instead, with a single hinge in it, so the
 * model has exactly one position and one velocity value to measure keyframe lists against.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tarvensim_hl/compile/options/compile_solver_options.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"
#include "world_fixtures.hpp"

namespace {

using namespace world_fixtures;
using tarvensim_hl::compile::options::compile_options;
using tarvensim_hl::model::keyframe::KeyFrames;
using velkora_scene_descriptor::keyframe::Keyframe;
using velkora_scene_descriptor::physics::SimulateOption;
using velkora_scene_descriptor::physics::SolverType;

TEST(CompileOptions, GravityDefaultsAndZeroGravityStays) {
  SimulateOption option;
  EXPECT_EQ(compile_options(option)->gravity, Eigen::Vector3f(0, 0, -9.81f));
  // An explicit zero vector has to be told apart from an unset gravity; treating zero as "not
  // given" would bring back the default of -9.81 along z.
  option.gravity = std::array<float, 3>{0, 0, 0};
  EXPECT_EQ(compile_options(option)->gravity, Eigen::Vector3f::Zero());
}

TEST(CompileOptions, SolverTypeMappingAndConstants) {
  // The compiled codes are not consecutive: Newton gives 3, and no case here gives 2.
  const std::pair<SolverType, std::uint8_t> cases[] = {
      {SolverType::PGS, 0}, {SolverType::PGSIMPR, 1}, {SolverType::Newton, 3}};
  for (const auto& [given, expected] : cases) {
    SimulateOption option;
    option.solver_type = given;
    option.constraint_solver_iterations = 7;
    option.constraint_solver_tolerance = 1e-5f;
    option.timestep = 0.002f;
    option.disable_limit = true;
    option.safty_damping_clamp = false;
    option.override_friction = std::array<float, 3>{0.5f, 0.1f, 0.01f};
    const auto options = compile_options(option);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->solver_type, expected);
    // The loop sets neither of these two on the option, so the values come from the compile step
    // itself.
    EXPECT_EQ(options->relaxation_factor, 1.0f);
    EXPECT_EQ(options->shape_axis, 2u);
    EXPECT_EQ(options->max_iterations, 7u);
    EXPECT_EQ(options->solver_tolerance, 1e-5f);
    EXPECT_EQ(options->timestep, 0.002f);
    EXPECT_TRUE(options->disable_limit);
    EXPECT_FALSE(options->safty_damping_clamp);
    EXPECT_EQ(options->contact_overrides.override_friction, Eigen::Vector3f(0.5f, 0.1f, 0.01f));
  }
}

TEST(CompileOptions, ContactForceOverrideIsCopied) {
  SimulateOption option;
  option.override_contact_force = velkora_scene_descriptor::force::Hard{0.5f, 0.2f};
  EXPECT_EQ(compile_options(option)->override_contact_force,
            tarvensim_core::model::constraint::ConstraintForceModel::hard(0.5f, 0.2f));
}

TEST(CompileOptions, TimestepMustBePositiveAndFinite) {
  // Paired with text by index. Infinity passes a bare "greater than zero" check, and NaN makes
  // every ordered comparison false, so each needs to be caught in its own way.
  const float bad[] = {0.0f, -0.01f, std::numeric_limits<float>::infinity(), std::nanf("")};
  const char* text[] = {"0", "-0.01", "inf", "NaN"};
  for (int i = 0; i < 4; ++i) {
    SimulateOption option;
    option.timestep = bad[i];
    const auto options = compile_options(option);
    // Stops the test before error() is read from a result that holds a value.
    ASSERT_FALSE(options.has_value());
    EXPECT_EQ(options.error().message(), std::string("Invalid timestep ") + text[i] + ": must be positive and finite");
  }
}

Keyframe keyframe(std::optional<std::string> name, std::vector<float> pos = {}, std::vector<float> vel = {}) {
  Keyframe k;
  k.name = std::move(name);
  k.dof_pos = std::move(pos);
  k.dof_vel = std::move(vel);
  return k;
}

velkora_scene_descriptor::World one_hinge_world() {
  return world_of({body(link("arm", {0, 0, 1}, {joint(JointType::Revolute)}, {unit_box()}))});
}

TEST(CompileKeyFrames, NamesMapToTheLaterKeyframeAndUnnamedStayInTheList) {
  auto world = one_hinge_world();
  // Entries 0 and 2 share a name and entry 1 has none, so the list keeps three frames while the
  // map holds one entry, pointing at 2. Entry 1 also shows that lists shorter than the model, even
  // empty ones, compile.
  world.keyframes = {keyframe("a", {0.1f}), keyframe(std::nullopt, {}), keyframe("a", {0.2f}, {1.0f})};
  const auto model = compiled(world);
  const auto& frames = model.store().get<KeyFrames>();
  ASSERT_EQ(frames.keyframes.size(), 3u);
  EXPECT_EQ(frames.name_to_index.size(), 1u);
  EXPECT_EQ(frames.name_to_index.at("a"), 2u);
  EXPECT_EQ(frames.keyframes[2].dof_pos, std::vector<float>{0.2f});
}

TEST(CompileKeyFrames, NoKeyframesStillAddsTheModule) {
  const auto model = compiled(one_hinge_world());
  EXPECT_TRUE(model.store().get<KeyFrames>().keyframes.empty());
}

TEST(CompileKeyFrames, ListsLongerThanTheModelFailNamingTheKeyframe) {
  struct Case {
    Keyframe frame;
    std::string message;
  };
  // One hinge allows one value per list, so two positions or three velocities are too many. A
  // keyframe without a name is reported by its place in the list, here #0.
  const std::vector<Case> cases = {
      {keyframe("k", {0.1f, 0.2f}), "Keyframe \"k\" has 2 dof_pos values but the model has 1"},
      {keyframe(std::nullopt, {}, {1, 2, 3}), "Keyframe #0 has 3 dof_vel values but the model has 1"},
  };
  for (const Case& c : cases) {
    auto world = one_hinge_world();
    world.keyframes = {c.frame};
    EXPECT_EQ(compile_failure(world), c.message);
  }
}

}  // namespace
