// The robot fixture in both forms converts to one World, with the parts each conversion
// step makes of it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "usd2vsd_rs/convert/compile_file.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace usd2vsd_rs {
namespace robot_fixture_test {
namespace {

namespace fs = std::filesystem;
namespace vsd = velkora_scene_descriptor;

// With TARVEN_TESTDATA unset the path is relative, so the tests then depend on the working
// directory: "robot.usda" becomes testdata/usd/robot.usda.
fs::path fixture(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return fs::path(root ? root : "testdata") / "usd" / name;
}

TEST(RobotFixture, TextAndCrateFormsConvertToTheSameWorld) {
  auto text = convert::compile_file(fixture("robot.usda"));
  auto crate = convert::compile_file(fixture("robot.usdc"));
  ASSERT_TRUE(text) << text.error().message();
  ASSERT_TRUE(crate) << crate.error().message();
  // The two worlds come from different files, so the path is made equal first; the text comparison
  // then covers the rest of the world.
  crate->world.source_path = text->world.source_path;
  EXPECT_EQ(vsd::serde::debug_text(crate->world), vsd::serde::debug_text(text->world));
}

TEST(RobotFixture, ConvertsEveryPartOfTheStage) {
  auto compiled = convert::compile_file(fixture("robot.usda"));
  ASSERT_TRUE(compiled) << compiled.error().message();
  const vsd::World& world = compiled->world;
  EXPECT_EQ(world.simulate_option.timestep, 0.002f);
  EXPECT_EQ(world.simulate_option.gravity, (std::array<float, 3>{0, 0, -9.81f}));

  const auto& bodies = world.hierarchy.bodies;
  // Asserted rather than expected, because the indexing below would read past the end of a shorter
  // vector.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].link.name, "/World/box");
  EXPECT_TRUE(bodies[0].free);
  EXPECT_EQ(bodies[1].link.name, "/World/robot/base");
  EXPECT_FALSE(bodies[1].free);
  // at() throws when a child or joint is missing, which fails the test instead of reading out of
  // bounds.
  const auto& upper = bodies[1].link.children.at(0);
  EXPECT_EQ(upper.joints.at(0).type_, vsd::multibody::joint::JointType::Revolute);
  EXPECT_EQ(upper.joints.at(0).axis, Eigen::Vector3f(0, 1, 0));
  // The limits are radians, a quarter turn each way: 90 degrees is 1.5707964 as a float. The
  // comparison is exact.
  EXPECT_EQ(upper.joints.at(0).pos_limit, (vsd::physics::Range{-1.5707964f, 1.5707964f}));
  EXPECT_EQ(upper.inertial.mass, 1.0f);
  const auto& forearm = upper.children.at(0);
  EXPECT_EQ(forearm.joints.at(0).type_, vsd::multibody::joint::JointType::Slide);
  ASSERT_EQ(forearm.geoms.size(), 3u);
  // The checks go by index, so the order of the geoms is part of what is expected, not just their
  // presence.
  EXPECT_EQ(forearm.geoms[0].name, "/World/robot/forearm/collider");
  EXPECT_EQ(forearm.geoms[1].name, "/World/robot/forearm/plate");
  EXPECT_EQ(forearm.geoms[1].visual.material, ".#/World/Looks/Painted/Surface");
  EXPECT_EQ(forearm.geoms[2].name, "/World/robot/forearm/tip");
  // All 32 bits are set.
  EXPECT_EQ(forearm.geoms[2].collision_mask.collide_group, 0xffffffffu);
  EXPECT_EQ(forearm.geoms[0].physics_material.friction, (std::array<float, 3>{0.8f, 0.004f, 8e-05f}));

  ASSERT_EQ(world.actuators.size(), 2u);
  // Order matters here too: the position actuator comes before the velocity one.
  EXPECT_TRUE(std::holds_alternative<vsd::actuator::Position>(world.actuators[0].actuator_type));
  EXPECT_TRUE(std::holds_alternative<vsd::actuator::Velocity>(world.actuators[1].actuator_type));
  // The plane is held by the hierarchy itself, not by a link of either body.
  ASSERT_EQ(world.hierarchy.geoms.size(), 1u);
  EXPECT_EQ(world.hierarchy.geoms[0].shape, vsd::multibody::geom::ShapeType::Plane);

  // The map key keeps the relative path, while the source holds the resolved absolute one.
  // canonical() throws if the image does not exist, so the fixture folder must include it.
  const auto& texture = world.assets.textures.at("robot_assets/checker.png");
  EXPECT_EQ(std::get<vsd::visuals::TextureFile>(texture.source).value,
            fs::canonical(fixture("robot_assets/checker.png")));
  // The material's key is the string the plate's visual names above, and its texture_name is the
  // key just used in the textures map, so both references resolve.
  EXPECT_EQ(world.assets.materials.at(".#/World/Looks/Painted/Surface").texture_name, "robot_assets/checker.png");
  ASSERT_TRUE(world.assets.meshes.contains(".#/World/robot/forearm/plate"));
  const auto& plate = std::get<vsd::mesh::MeshBuffer>(world.assets.meshes.at(".#/World/robot/forearm/plate").source);
  EXPECT_EQ(plate.data.texcoord->size(), 4u);
  EXPECT_TRUE(compiled->diagnostics.empty());
}

}  // namespace
}  // namespace robot_fixture_test
}  // namespace usd2vsd_rs
