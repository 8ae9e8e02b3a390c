/*
 * Compiles MJCF text and files through the two async entry points and checks either the resulting
 * World or the reported error. Inline documents go through compile_text, which reduces an error to
 * its message, and mostly on through compiled, which records a test failure and carries on with an
 * empty World. Tests that need the error object itself, a source path or a file on disk call the
 * entry points directly. The later tests pin how repeated sections combine and which compile step
 * reports first when a document has several faults.
 */
#include "mjcf2vsd/async_load.hpp"
#include "mjcf2vsd/compile/mujoco.hpp"

#include <common_compiler/load.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace mujoco_test {

namespace {

namespace vsd = velkora_scene_descriptor;
using mjcf2vsd::async_load::compile_from_buf_async;
using mjcf2vsd::async_load::compile_from_file_async;
using vsd::World;

const common_compiler::MockAsyncLoader loader;

// Passes no source path, so a relative include has no directory to start from and
// World::source_path stays empty. The error type is flattened to its message here; a test that
// must look at the error's variant has to call the entry point itself.
std::expected<World, std::string> compile_text(std::string_view xml) {
  auto world = compile_from_buf_async(xml, std::nullopt, loader);
  if (!world) return std::unexpected(world.error().message());
  return std::move(*world);
}

// The streamed error() is evaluated only when the expectation fails, so it is not read on a
// successful result. After a failure the caller gets a default World, and its own checks then
// usually fail as well; the first reported message is the one to read.
World compiled(std::string_view xml) {
  auto world = compile_text(xml);
  EXPECT_TRUE(world.has_value()) << world.error();
  return world.value_or(World{});
}

// Without the environment variable the path is relative, so the file tests depend on the working
// directory of the test run.
std::filesystem::path testdata(const char* relative) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / relative;
}

TEST(ModelCompile, OnlyWorldbodyGivesTheDefaultOptions) {
  const auto world = compiled("<mujoco><worldbody/></mujoco>");
  EXPECT_EQ(world.name, "Mujoco Model");
  const auto& o = world.simulate_option;
  EXPECT_EQ(o.timestep, 0.002f);
  EXPECT_EQ(o.gravity, (std::array<float, 3>{0, 0, -9.81f}));
  EXPECT_EQ(o.constraint_solver_iterations, 100u);
  // The stored tolerance is the square root of the MJCF value: MuJoCo's default of 1e-8 becomes
  // 1e-4.
  EXPECT_EQ(o.constraint_solver_tolerance, 0.0001f);
  EXPECT_EQ(o.friction_model, 2u);
  EXPECT_EQ(o.solver_type, vsd::physics::SolverType::PGS);
  EXPECT_FALSE(o.disable_constraints || o.disable_contacts || o.disable_actuators || o.disable_frictionloss ||
               o.disable_equality || o.disable_limit || o.disable_damping || o.disable_gravity);
  EXPECT_TRUE(o.safty_damping_clamp);
  EXPECT_FALSE(o.override_contact_force || o.override_friction || o.override_contact_margin);
  EXPECT_EQ(o.sdf_iterations, 10u);
  EXPECT_EQ(o.sdf_initpoints, 40u);
  EXPECT_EQ(o.runtime_max_convex_hulls_per_mesh, 64u);
  EXPECT_EQ(world.compile_options.shape_fit, vsd::others::ShapeFit::InertiaBox);
  // Both statistics are optional and stay empty when the document does not give them, so a
  // consumer can tell "not given" from a real value.
  EXPECT_FALSE(world.statistic.extent || world.statistic.center);
  EXPECT_FALSE(world.source_path.has_value());
  EXPECT_TRUE(world.hierarchy.bodies.empty());
}

TEST(ModelCompile, OptionsFlagsAndOverrides) {
  // Returns the options by value, because the World they come from is a temporary that ends with
  // the call.
  const auto option = [](const char* xml) { return compiled(xml).simulate_option; };
  // Same square root as for the default: 1e-10 becomes 1e-5. The margin allows for float rounding.
  EXPECT_NEAR(option(R"(<mujoco><option tolerance="1e-10"/></mujoco>)").constraint_solver_tolerance, 1e-5f, 1e-12f);
  EXPECT_EQ(option(R"(<mujoco><option timestep="0.005"/></mujoco>)").timestep, 0.005f);

  // The flags are positive in MJCF and negative in the descriptor: contact="disable" sets
  // disable_contacts, while gravity="enable" leaves disable_gravity false. Flags that are not
  // named keep their defaults.
  const auto contact = option(R"(<mujoco><option><flag contact="disable" gravity="enable"/></option></mujoco>)");
  EXPECT_TRUE(contact.disable_contacts);
  EXPECT_FALSE(contact.disable_constraints || contact.disable_gravity || contact.disable_limit);
  EXPECT_FALSE(option(R"(<mujoco><option><flag refsafe="disable"/></option></mujoco>)").safty_damping_clamp);

  // The override flag alone already creates a contact force override, but one with neither spring
  // nor impedance. Friction stays absent and the margin becomes 0, so the presence of an override
  // says nothing about its content.
  const auto plain = option(R"(<mujoco><option><flag override="enable"/></option></mujoco>)");
  ASSERT_TRUE(plain.override_contact_force.has_value());
  const auto& empty = std::get<vsd::physics::ImpedanceOverride>(*plain.override_contact_force);
  EXPECT_FALSE(empty.spring || empty.impedance);
  EXPECT_FALSE(plain.override_friction.has_value());
  EXPECT_EQ(plain.override_contact_margin, 0.0f);

  // Two readings of solref. Negative numbers are stiffness and damping with the sign flipped:
  // -1000 -10 gives k = 1000, d = 10. Positive numbers are a time constant and a damping ratio:
  // 0.02 1 gives k = 1 / (0.02 * 0.02) = 2500 and d = 2 / 0.02 = 100.
  const struct {
    const char* solref;
    vsd::force::StiffnessDamping spring;
  } springs[] = {{"-1000 -10", {1000, 10}}, {"0.02 1", {2500, 100}}};
  for (const auto& c : springs) {
    // The concatenated string is a temporary that lives until the end of this full expression, so
    // the pointer from c_str() stays valid for the whole call.
    const auto o = option((std::string(R"(<mujoco><option o_solref=")") + c.solref +
                           R"(" o_solimp="0.8" o_friction="0.5" o_margin="0.01"><flag override="enable"/></option></mujoco>)")
                              .c_str());
    const auto& force = std::get<vsd::physics::ImpedanceOverride>(*o.override_contact_force);
    EXPECT_FLOAT_EQ(force.spring->k, c.spring.k);
    EXPECT_FLOAT_EQ(force.spring->d, c.spring.d);
    // A short list replaces only its leading entries: o_solimp="0.8" changes the first value and
    // the other four keep their defaults. Friction behaves the same way, with 0.5 followed by
    // 0.005 and 0.0001.
    EXPECT_EQ(force.impedance, (vsd::force::Impedance{0.8f, 0.95f, 0.001f, 0.5f, 2.0f}));
    EXPECT_EQ(o.override_friction, (std::array<float, 3>{0.5f, 0.005f, 0.0001f}));
    EXPECT_EQ(o.override_contact_margin, 0.01f);
  }
  // Without override the o_ attributes have no effect.
  EXPECT_FALSE(option(R"(<mujoco><option o_solref="0.1 1"/></mujoco>)").override_contact_force.has_value());
}

TEST(ModelCompile, SectionsFold) {
  const auto two = compiled(R"(<mujoco><option timestep="0.01"/><option gravity="0 0 -1"/></mujoco>)");
  EXPECT_EQ(two.simulate_option.timestep, 0.01f);
  EXPECT_EQ(two.simulate_option.gravity, (std::array<float, 3>{0, 0, -1}));
  // An empty section in between does not reset what an earlier one set; only an attribute that is
  // written again replaces the older value, as the next case shows with 0.03 over 0.01.
  const auto first_only = compiled(R"(<mujoco><option timestep="0.01"/><option/><option iterations="3"/></mujoco>)");
  EXPECT_EQ(first_only.simulate_option.timestep, 0.01f);
  const auto third = compiled(R"(<mujoco><option timestep="0.01"/><option/><option timestep="0.03"/></mujoco>)");
  EXPECT_EQ(third.simulate_option.timestep, 0.03f);

  // A single extent number is spread over all three axes, so 2 becomes {2, 2, 2}.
  const auto stat = compiled(R"(<mujoco><statistic extent="2"/></mujoco>)").statistic;
  EXPECT_EQ(stat.extent, (std::array<float, 3>{2, 2, 2}));
  EXPECT_FALSE(stat.center.has_value());
  EXPECT_EQ(compiled(R"(<mujoco><compiler fitaabb="true"/></mujoco>)").compile_options.shape_fit,
            vsd::others::ShapeFit::Aabb);
  // The two custom texts sit in separate sections and both must arrive, which fails if a later
  // section replaces the earlier one.
  const auto custom = compiled(R"(<mujoco><custom><text name="solver_type" data="newton"/></custom>
      <custom><text name="friction_model" data="4"/></custom></mujoco>)");
  EXPECT_EQ(custom.simulate_option.solver_type, vsd::physics::SolverType::Newton);
  EXPECT_EQ(custom.simulate_option.friction_model, 4u);
  const auto named = compiled(R"(<mujoco model="m"><extension><plugin plugin="p"><instance name="i"/></plugin>
      </extension></mujoco>)");
  EXPECT_EQ(named.name, "m");
  EXPECT_EQ(named.extension.plugins.at("p").instances.at(0).name, "i");
}

TEST(ModelCompile, CompilerSectionsMergeBeforeAngles) {
  // Each section sets a different attribute, and both must hold before any angle is converted.
  // Were the first section lost, the range would be read as degrees and shrink to about ±0.01745;
  // were the second lost, the turn would be about x and leave the x axis where it is.
  const auto world = compiled(R"(<mujoco><compiler angle="radian"/><compiler eulerseq="zyx"/>
      <worldbody><body name="b" euler="1.5707963 0 0"><joint name="j" range="-1 1"/></body></worldbody></mujoco>)");
  const auto& link = world.hierarchy.bodies.at(0).link;
  EXPECT_EQ(link.joints.at(0).pos_limit, (vsd::physics::Range{-1, 1}));
  // zyx: the first angle turns about z.
  EXPECT_TRUE((link.local_rotation * Eigen::Vector3f::UnitX()).isApprox(Eigen::Vector3f::UnitY(), 1e-6f));
}

TEST(ModelCompile, Humanoid) {
  const auto world = compile_from_file_async(testdata("mjcf/humanoid.xml"), loader);
  ASSERT_TRUE(world.has_value()) << world.error().message();
  EXPECT_EQ(world->name, "stick humanoid");
  EXPECT_EQ(world->simulate_option.timestep, 0.005f);
  EXPECT_EQ(world->simulate_option.constraint_solver_iterations, 50u);
  EXPECT_EQ(world->source_path, testdata("mjcf/humanoid.xml"));
  const auto& h = world->hierarchy;
  ASSERT_EQ(h.bodies.size(), 1u);
  ASSERT_EQ(h.geoms.size(), 1u);
  ASSERT_EQ(h.lights.size(), 1u);
  // The size assertions above stop the test before an index could run past the end.
  const auto& torso = h.bodies[0];
  EXPECT_EQ(torso.free->name, "root");
  ASSERT_EQ(torso.link.children.size(), 2u);
  const auto& arm = torso.link.children[0];
  EXPECT_EQ(arm.name, "upper_arm");
  const auto& shoulder = arm.joints.at(0);
  // The limits are converted from degrees to radians: -85 becomes about -1.4835 and 60 about
  // 1.0472.
  EXPECT_NEAR(shoulder.pos_limit.lower, -85.0f * 0.017453292f, 1e-6f);
  EXPECT_NEAR(shoulder.pos_limit.upper, 60.0f * 0.017453292f, 1e-6f);
  EXPECT_EQ(shoulder.armature, 1.0f);  // top default class
  const auto& spring = std::get<vsd::force::CoeffStiffnessDamping>(shoulder.spring_damper->coeff).value;
  EXPECT_EQ(spring, (vsd::force::StiffnessDamping{10, 1}));  // limb class stiffness, top damping
  const auto& upper = arm.geoms.at(0);
  EXPECT_EQ(upper.shape, vsd::multibody::geom::ShapeType::Capsule);
  // The centre lies sqrt(3) * 0.08, about 0.1386, from the link origin, and size[1] equals that
  // distance. This fits a half length measured from the middle of a capsule that starts at the
  // origin.
  EXPECT_TRUE(upper.position.isApprox(Eigen::Vector3f(0.08f, 0.08f, -0.08f)));
  EXPECT_NEAR(upper.size[1], std::sqrt(3.0f) * 0.08f, 1e-6f);
  EXPECT_EQ(upper.physics_material.density, 5.0f);
  const auto& hand = arm.children.at(0);
  EXPECT_EQ(hand.geoms.at(0).shape, vsd::multibody::geom::ShapeType::Sphere);
  EXPECT_EQ(hand.geoms.at(0).visual.color->rgba, (std::array<float, 4>{0.9f, 0.9f, 0.9f, 1}));
  EXPECT_EQ(std::get<vsd::force::CoeffStiffnessDamping>(hand.joints.at(0).spring_damper->coeff).value.d, 0.2f);
  EXPECT_EQ(world->actuators.size(), 3u);
}

// The resolved paths are not compared. An asset that cannot be found is a compile error, so
// success is itself the evidence that the lookup worked.
TEST(ModelCompile, MeshAndTexturePathsFollowTheirDirectories) {
  const auto world = compile_from_file_async(testdata("mjcf/mesh_texture.xml"), loader);
  ASSERT_TRUE(world.has_value()) << world.error().message();
  const auto& geom = world->hierarchy.bodies.at(0).link.geoms.at(0);
  EXPECT_EQ(geom.mesh, "pyramid");
  EXPECT_FALSE(geom.visual.color.has_value());  // the material's colour applies
}

TEST(ModelEntry, Errors) {
  const auto include = compile_text(R"(<mujoco><include file="other.xml"/></mujoco>)");
  ASSERT_FALSE(include.has_value());
  EXPECT_NE(include.error().find("relative include cannot be resolved without a source file path"), std::string::npos)
      << include.error();

  const auto missing = compile_from_file_async(testdata("mjcf/no_such_file.xml"), loader);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(std::holds_alternative<mjcf2vsd::common::LoadError::IoError>(missing.error().value));

  // The document is valid and only the path is at fault. std::filesystem gives "/" as the parent
  // of "/", not an empty path, so testing the parent for emptiness would not catch this case.
  const auto root = compile_from_buf_async("<mujoco/>", std::filesystem::path("/"), loader);
  ASSERT_FALSE(root.has_value());
  EXPECT_EQ(root.error().message(), "source path `/` has no parent directory");

  const auto mesh = compile_text(R"(<mujoco><asset><mesh name="m" file="absent.obj"/></asset></mujoco>)");
  ASSERT_FALSE(mesh.has_value());
  EXPECT_NE(mesh.error().find("asset `absent.obj` was not found"), std::string::npos) << mesh.error();

  const auto parse = compile_text("<mujoco><worldbody>");
  ASSERT_FALSE(parse.has_value());
}

TEST(ModelEntry, FirstFailingStepWins) {
  // A bad keyframe is reported although every earlier step succeeded.
  const auto key = compile_text(R"(<mujoco><worldbody><body name="b"><joint name="j"/></body></worldbody>
      <keyframe><key qpos="1 2"/></keyframe></mujoco>)");
  EXPECT_FALSE(key.has_value());
  // The body tree fails before the keyframes are looked at.
  const auto tree = compile_text(R"(<mujoco><worldbody><body quat="0 0 0 0"/></worldbody>
      <keyframe><key qpos="1 2"/></keyframe></mujoco>)");
  ASSERT_FALSE(tree.has_value());
  // The position suffix is part of the exact text; the bad quat stands on the first line of the
  // string.
  EXPECT_EQ(tree.error(), "quat must not have zero length at line: 1");
  // The assets fail before the body tree is compiled.
  const auto asset = compile_text(R"(<mujoco><asset><material name="m" rgba="2 0 0 1"/></asset>
      <worldbody><body quat="0 0 0 0"/></worldbody></mujoco>)");
  ASSERT_FALSE(asset.has_value());
  EXPECT_TRUE(asset.error().starts_with("Color must be in the range 0.0..=1.0:")) << asset.error();
}

}  // namespace

}  // namespace mujoco_test
