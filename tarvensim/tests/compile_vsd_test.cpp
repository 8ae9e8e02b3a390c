// Compiling in-memory scenes with every feature step, and the compile errors.

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "front_world.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/sim_api.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "temp_dir.hpp"

namespace {

using namespace front_world;
using tarvensim_core::data::InstanceState;
using tarvensim_core::data::kinematics::DofKinematics;

// Returns a reference into the state, so it must not outlive it.
const std::vector<float>& dof_pos(const InstanceState& state) {
  return tarvensim_core::query::query<const DofKinematics&>(state).dof_pos;
}

Eigen::Vector3f link_position(const Model& model, const InstanceState& state, const std::string& link) {
  return tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name(link).get_pose(state).position;
}

/// A sphere of radius 0.1 dropped onto a 5 × 5 in-memory height field that rises
/// along +X (its box top is 0.5).
vsd::World sphere_on_hfield() {
  vsd::World world;
  world.simulate_option.timestep = 0.005f;
  vsd::hfield::HFieldSource source;
  source.nrow = 5;
  source.ncol = 5;
  source.size = {2.0f, 2.0f};
  source.height_scale = 0.5f;
  std::vector<float> samples;
  for (int r = 0; r < 5; ++r) {
    // The samples depend on the column alone. They run from 0 to 4 and are scaled to the height of
    // 0.5, which gives a ramp along X and no slope along Y.
    for (int c = 0; c < 5; ++c) samples.push_back(static_cast<float>(c));
  }
  source.source_type = vsd::hfield::HFieldBuffer{samples, "ramp"};
  world.assets.hfields.emplace("ramp", source);
  Geometry field = geometry(ShapeType::HField, {1, 1, 1});
  // The geometry finds its height field by this name, which has to match the key in the assets.
  field.hfield = "ramp";
  world.hierarchy.geoms = {field};
  Link ball;
  ball.name = "ball";
  // The surface below the start is at 0.25, so the sphere, whose lowest point is at 0.9, falls
  // freely at first.
  ball.local_translation = Eigen::Vector3f(0, 0, 1.0f);
  ball.geoms = {geometry(ShapeType::Sphere, {0.1f, 0, 0})};
  vsd::multibody::body::Body body;
  body.link = ball;
  body.free = vsd::multibody::joint::FreeJoint{};
  world.hierarchy.bodies = {body};
  return world;
}

TEST(CompileVsd, SceneCompilesWithEveryFeatureStepAndSteps) {
  struct Case {
    const char* label;
    vsd::World world;
  };
  const Case cases[] = {
      {"boxes on a plane", boxes_on_plane(4)},
      {"hinge chain", hinge_chain(3)},
      {"sphere on a height field", sphere_on_hfield()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const vsd::World world = c.world;
    auto model = compile(c.world);
    ASSERT_TRUE(model.has_value()) << model.error().message();
    const auto& store = model->store();
    EXPECT_TRUE(store.contains<tarvensim_hl::pipeline::Pipelines>());
    EXPECT_TRUE(store.contains<tarvensim::loader::HFieldSet>());
    EXPECT_TRUE(store.contains<tarvensim::compiler::Visuals>());
    // These scenes carry no source path, and then no file record is stored;
    // ModelRecordsItsFileAndVisualSettings covers the other case.
    EXPECT_FALSE(store.contains<tarvensim::compiler::FileInfo>());
    EXPECT_TRUE(store.contains<tarvensim_collision::low::model::ContactModel>());
    EXPECT_TRUE(store.contains<tarvensim_actuator::apparent::ApparentActuatorSet>());
    // The visual settings have to come through compilation unchanged, so they are compared with a
    // copy of the scene that was not handed to the compiler.
    EXPECT_EQ(store.get<tarvensim::compiler::Visuals>().visual, world.visual);

    InstanceState state = tarvensim_hl::model::make_data(*model);
    for (int i = 0; i < 200; ++i) tarvensim::simulator::step(*model, state);
    // Only checks that the state stays finite; the tests below look at where the bodies end up.
    for (float q : dof_pos(state)) EXPECT_TRUE(std::isfinite(q));
  }
}

TEST(CompileVsd, BoxesComeToRestOnThePlane) {
  const Model model = compiled(boxes_on_plane(4));
  InstanceState state = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 400; ++i) tarvensim::simulator::step(model, state);  // 2 s
  for (int b = 0; b < 4; ++b) {
    const std::string name = "box" + std::to_string(b);
    // A box at rest has its centre at 0.1. The tolerance leaves room for a soft contact to sink in
    // slightly.
    EXPECT_NEAR(link_position(model, state, name).z(), 0.1f, 0.01f) << name;
    const auto velocity = tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name(name).get_vel(state);
    // The height alone could match while a box is still moving, so each velocity component has to
    // be near zero too.
    for (float v : velocity) EXPECT_NEAR(v, 0.0f, 0.05f) << name;
  }
}

TEST(CompileVsd, SphereSettlesOnTheHeightField) {
  const Model model = compiled(sphere_on_hfield());
  const auto& fields = model.store().get<tarvensim::loader::HFieldSet>();
  ASSERT_EQ(fields.len(), 1u);
  EXPECT_FLOAT_EQ(fields.at(0).bound.max.z(), 0.5f);
  InstanceState state = tarvensim_hl::model::make_data(model);
  for (int i = 0; i < 400; ++i) tarvensim::simulator::step(model, state);
  // Dropped over the middle column, where the surface is at 0.25, it rolls downhill
  // toward −X but stays above the surface.
  const Eigen::Vector3f at = link_position(model, state, "ball");
  EXPECT_LT(at.x(), 0.0f);
  // The ramp climbs 0.5 over the 4 units from x = −2 to x = 2, a slope of 0.125, and stands at
  // 0.25 in the middle. At x = −1 the surface is therefore at 0.125.
  const float surface = 0.25f + at.x() * 0.125f;
  // This compares the sphere's centre, which is about its radius of 0.1 above the surface while it
  // rolls, so a small penetration passes and falling through does not.
  EXPECT_GT(at.z(), surface);
}

TEST(CompileVsd, PendulumSwingsToTheOtherSideInHalfAPeriod) {
  // A compound pendulum: I about the pivot = 0.001 + m·d², T = 2π √(I / (m·g·d)).
  const Model model = compiled(hinge_chain(1));
  InstanceState state = tarvensim_hl::model::make_data(model);
  vsd::keyframe::Keyframe start;
  // A small angle, because the period formula is that of small swings.
  start.dof_pos = {0.05f};
  ASSERT_TRUE(tarvensim::SimApi::set_keyframe(model, state, start).has_value());
  // The keyframe changes the joint values, so the kinematics are brought up to date before the
  // first step.
  tarvensim::simulator::forward_kinematic(model, state);
  // Here m·d² = 0.25 and m·d = 0.5, so the period is 2π · √(0.251 / 4.905) ≈ 1.421 s.
  const double period = 2.0 * M_PI * std::sqrt((0.001 + 0.25) / (9.81 * 0.5));
  // Half the period divided by the step of 0.001 s, about 711 steps.
  const int steps = static_cast<int>(std::lround(period / 2.0 / 0.001));
  for (int i = 0; i < steps; ++i) tarvensim::simulator::step(model, state);
  // After half a period the pendulum is at its turning point, where the angle hardly changes, so
  // rounding to whole steps does not matter.
  EXPECT_NEAR(dof_pos(state)[0], -0.05f, 0.003f);
}

TEST(CompileVsd, CompileErrorsAreExact) {
  TempDir dir;
  const std::filesystem::path missing = dir.path / "missing.hfield";
  // A directory with a height-field extension: the path exists, so this reaches a different
  // refusal from the missing file.
  std::filesystem::create_directories(dir.path / "folder.hfield");
  auto with_hfield_file = [](vsd::World& w, std::filesystem::path path) {
    vsd::hfield::HFieldSource source;
    source.source_type = vsd::hfield::HFieldPath{std::move(path), std::nullopt};
    w.assets.hfields.emplace("terrain", source);
  };
  struct Case {
    const char* label;
    std::function<void(vsd::World&)> edit;
    std::string message;
  };
  const Case cases[] = {
      {"unknown Gaussian cloud, checked before any file is read",
       [&](vsd::World& w) {
         // This scene has two faults, the missing file and the unknown cloud. The expected message
         // names the cloud, which shows that references are checked before assets are loaded.
         with_hfield_file(w, missing);
         vsd::gaussian_splat::GaussianSplat splat;
         splat.name = "glow";
         splat.asset = "cloud";
         w.hierarchy.gaussian_splats = {splat};
       },
       "Gaussian splat 'glow' references unknown asset 'cloud'."},
      {"unreadable height-field file", [&](vsd::World& w) { with_hfield_file(w, missing); },
       "Asset loading failed: read_to_buf failed: " + missing.string() + ": No such file or directory"},
      {"height-field path naming a directory", [&](vsd::World& w) { with_hfield_file(w, dir.path / "folder.hfield"); },
       "Asset loading failed: Invalid path `" + (dir.path / "folder.hfield").string() +
           "`: asset file is not a regular file"},
      {"failure in a late step",
       [](vsd::World& w) { w.sensors.joint = {{std::nullopt, "elbow", vsd::sensor::JointSensorType::JointVel}}; },
       "Joint name: 'elbow' not found in the model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each edit is made to a fresh two-link chain that compiles by itself, so the error can only
    // come from the edit.
    vsd::World world = hinge_chain(2);
    c.edit(world);
    auto model = compile(std::move(world));
    ASSERT_FALSE(model.has_value());
    // The kind of error is checked before its text, since `message()` alone would not tell which
    // alternative is held.
    ASSERT_TRUE(std::holds_alternative<common_compiler::error::LoadError::Compile>(model.error().value));
    EXPECT_EQ(model.error().message(), c.message);
  }
}

TEST(CompileVsd, ModelRecordsItsFileAndVisualSettings) {
  vsd::World world = hinge_chain(1);
  world.source_path = "/scenes/arm/scene.json";
  // A probe makes the settings differ from the defaults, so the comparison cannot pass with
  // default settings in the model.
  world.visual.probes.push_back(vsd::visuals::Probe{});
  world.visual.probes.back().position = {1.0f, 2.0f, 3.0f};
  // Copied before the world is moved into the compiler, after which its contents can no longer be
  // relied on.
  const vsd::visuals::Visual visual = world.visual;
  const Model model = compiled(std::move(world));
  EXPECT_EQ(model.store().get<tarvensim::compiler::FileInfo>().path, std::filesystem::path("/scenes/arm/scene.json"));
  EXPECT_EQ(model.store().get<tarvensim::compiler::Visuals>().visual, visual);
}

TEST(CompileVsd, EqualScenesCompileToModelsOfDistinctIdentity) {
  const Model a = compiled(hinge_chain(2));
  const Model b = compiled(hinge_chain(2));
  // The identity belongs to one compilation and does not follow from the scene's contents, so it
  // can tell two equal models apart.
  EXPECT_NE(a.store().get<tarvensim_core::model::ModelUid>().value, b.store().get<tarvensim_core::model::ModelUid>().value);
}

}  // namespace
