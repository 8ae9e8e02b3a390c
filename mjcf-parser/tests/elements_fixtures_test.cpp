// Whole model files of the kinds real scenes use, read into the root record.

#include "elements_support.hpp"

#include "mjcf_parser/elements/merge.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mjcf_parser::model {
namespace {

// The environment variable names the directory that holds mjcf, not mjcf itself. Without it the
// path is relative to the working directory, so the tests must then be started from a sibling of
// testdata.
std::filesystem::path testdata() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "../testdata") / "mjcf";
}

// Binary mode hands the parser the bytes as stored, with no newline translation. The result has
// its default classes already applied, so the tests below see completed elements.
Mujoco read_file(const std::string& name) {
  std::ifstream file(testdata() / name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  std::stringstream text;
  text << file.rdbuf();
  return testing::read_model(text.str());
}

// As with node in the defaults tests, the index counts siblings of all kinds and a node of another
// kind throws.
const Body& body_at(const std::vector<TreeNode>& nodes, std::size_t i) { return std::get<Body>(nodes.at(i)); }
const Geom& geom_at(const std::vector<TreeNode>& nodes, std::size_t i) { return std::get<Geom>(nodes.at(i)); }

TEST(FixtureTest, HumanoidWithThreeLevelsOfClasses) {
  const Mujoco m = read_file("humanoid.xml");
  EXPECT_EQ(m.model, "stick humanoid");
  EXPECT_EQ(compiler(m)->angle, Angle::degree);
  const Body& torso = body_at(m.bodies.at(0).child_nodes, 2);
  EXPECT_EQ(torso.free_joint->name, "root");
  const Body& arm = body_at(torso.child_nodes, 1);
  const Joint& shoulder = arm.joints.at(0);
  // The hand's joint further down is expected to have this same stiffness of 10 but a damping of
  // 0.2 instead of 1, so one attribute is shared while the other differs between classes.
  EXPECT_EQ(shoulder.stiffness, 10.0f);
  EXPECT_EQ(shoulder.damping, 1.0f);
  EXPECT_EQ(shoulder.limited, LimitedType::True);
  const Geom& upper_arm = geom_at(arm.child_nodes, 0);
  EXPECT_EQ(upper_arm.type_, GeomType::capsule);
  EXPECT_EQ(upper_arm.density, 5.0f);
  const Body& hand = body_at(arm.child_nodes, 1);
  EXPECT_EQ(hand.joints.at(0).damping, 0.2f);
  EXPECT_EQ(hand.joints.at(0).stiffness, 10.0f);
  EXPECT_EQ(geom_at(hand.child_nodes, 0).type_, GeomType::sphere);
  EXPECT_EQ(geom_at(hand.child_nodes, 0).rgba, (std::array<float, 4>{0.9f, 0.9f, 0.9f, 1}));
  EXPECT_EQ(body_at(torso.child_nodes, 2).joints.at(0).damping, 3.0f);
  const auto& motors = m.actuator.at(0).actuators;
  ASSERT_EQ(motors.size(), 3u);
  EXPECT_EQ(std::get<Motor>(motors[0]).ctrlrange, (std::array<float, 2>{-0.4f, 0.4f}));
  EXPECT_EQ(std::get<Motor>(motors[2]).ctrlrange, (std::array<float, 2>{-1, 1}));
  EXPECT_EQ(torso.child_nodes.size(), 3u);
}

TEST(FixtureTest, SceneWithTwentyTwoFreeBodies) {
  const Mujoco m = read_file("free_bodies.xml");
  const auto& nodes = m.bodies.at(0).child_nodes;
  // With 22 free bodies among 23 nodes, exactly one node is something else.
  ASSERT_EQ(nodes.size(), 23u);
  std::size_t free_bodies = 0, nq = 0;
  for (const TreeNode& node : nodes) {
    // get_if gives null for a node that is not a body, so b has to be tested before free_joint is
    // read.
    if (const auto* b = std::get_if<Body>(&node); b && b->free_joint) ++free_bodies;
    nq += node.nqpos();
  }
  EXPECT_EQ(free_bodies, 22u);
  // A free joint takes seven position values, three for the place and four for the quaternion. The
  // total of 154 therefore leaves nothing for the remaining node, which is also asked for its
  // count.
  EXPECT_EQ(nq, 22u * 7);
  EXPECT_EQ(body_at(nodes, 22).name, "box21");
  EXPECT_EQ(m.options.at(0).gravity, (std::array<float, 3>{0, 0, -9.81f}));
}

TEST(FixtureTest, MeshAndTextureFiles) {
  const Mujoco m = read_file("mesh_texture.xml");
  // Reading the model only yields names, so these checks are what shows that the asset files are
  // really there.
  ASSERT_TRUE(std::filesystem::exists(testdata() / "assets" / "pyramid.obj"));
  ASSERT_TRUE(std::filesystem::exists(testdata() / "assets" / "checker.png"));
  EXPECT_EQ(compiler(m)->mesh_dir, "assets");
  const Asset& asset = m.asset.at(0);
  // The file name stays as written and is not joined with the mesh directory; whoever opens the
  // file has to combine the two.
  EXPECT_EQ(asset.meshes.at(0).file, "pyramid.obj");
  EXPECT_EQ(asset.meshes.at(0).scale, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(asset.textures.at(0).type_, TextureType::D2);
  EXPECT_EQ(asset.materials.at(0).tex_repeat, (std::array<float, 2>{2, 2}));
  // The geom refers to its mesh by name, without the file's extension.
  EXPECT_EQ(geom_at(body_at(m.bodies.at(0).child_nodes, 0).child_nodes, 0).mesh, "pyramid");
}

TEST(FixtureTest, SitesMocapAndDirectionalLights) {
  const Mujoco m = read_file("sites_mocap_lights.xml");
  const auto& nodes = m.bodies.at(0).child_nodes;
  // A light can be marked directional by a flag or by its type. Each spelling lands in its own
  // field, so code that asks whether a light is directional has to look at both.
  EXPECT_EQ(std::get<Light>(nodes.at(0)).directional, true);
  EXPECT_EQ(std::get<Light>(nodes.at(1)).light_type, LightType::directional);
  EXPECT_EQ(std::get<Site>(nodes.at(2)).geom_type, SiteType::sphere);
  const Body& target = body_at(nodes, 3);
  EXPECT_TRUE(target.mocap);
  EXPECT_FALSE(body_at(nodes, 4).mocap);
  EXPECT_EQ(std::get<Site>(target.child_nodes.at(0)).size, (std::vector<float>{0.02f, 0.02f, 0.02f}));
  EXPECT_EQ(m.visual.at(0).head_light.active, 0);
  EXPECT_EQ(m.visual.at(0).global.fovy, 60.0f);
  EXPECT_EQ(m.sensor.at(0).framepos.at(0).object_type, ObjectType::Site);
  // Key positions are kept as raw text, hence the comparison with a string instead of a list of
  // numbers.
  EXPECT_EQ(m.keyframe.at(0).key.at(0).qpos, "0");
}

}  // namespace
}  // namespace mjcf_parser::model
