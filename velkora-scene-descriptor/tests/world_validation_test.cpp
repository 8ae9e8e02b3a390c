// World validation: name uniqueness, the tree checks and Gaussian-splat references.

#include <gtest/gtest.h>

#include <cmath>

#include "read_support.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "world_builders.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace builders;
using read_support::message_of;
using read_support::read;

struct Case {
  const char* world;
  const char* message;  // "<ok>" when the world is valid
};

void expect_validate(std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(message_of(read<World>(c.world).validate()), c.message) << c.world;
}

actuator::ActuatorTarget joint_target(std::string name) { return actuator::JointTarget{std::move(name)}; }

TEST(WorldNames, Actuators) {
  World world;
  world.actuators = {make_actuator("a", joint_target("j")), make_actuator(std::nullopt, joint_target("j")),
                     make_actuator("a", joint_target("k"))};
  EXPECT_EQ(message_of(world.validate()), "Duplicate actuator name found: `a`, at indices 0 and 2");
}

TEST(WorldNames, SensorsShareOneScopeVisitedByKind) {
  World world;
  world.sensors.lidar = {lidar_sensor("s", "x")};
  world.sensors.touch = {touch_sensor("t", "x"), touch_sensor("s", "x")};
  EXPECT_EQ(message_of(world.check_names()),
            "Duplicate sensor name found: `s`, in touch sensor at index 1 and lidar sensor at index 0");
  World subtree;
  subtree.sensors.subtree = {subtree_sensor("s", "l"), subtree_sensor(std::nullopt, "l"), subtree_sensor("s", "l")};
  EXPECT_EQ(message_of(subtree.check_names()),
            "Duplicate sensor name found: `s`, in subtree sensor at index 0 and subtree sensor at index 2");
  World frame;
  frame.sensors.joint = {joint_sensor("f", "j")};
  frame.sensors.frame = {frame_sensor("f", sensor::GeomObject{"g"})};
  EXPECT_EQ(message_of(frame.check_names()),
            "Duplicate sensor name found: `f`, in frame sensor at index 0 and joint sensor at index 0");
  World contact;
  contact.sensors.contact = {contact_sensor("c", sensor::GeomPair{"a", "b"})};
  contact.sensors.lidar = {lidar_sensor("c", "x")};
  EXPECT_EQ(message_of(contact.check_names()),
            "Duplicate sensor name found: `c`, in contact sensor at index 0 and lidar sensor at index 0");
}

TEST(WorldNames, EqualityConstraintKindsShareOneScope) {
  World world;
  constraint::EqualityConnect connect;
  connect.name = "x";
  constraint::EqualityWeld weld;
  weld.name = "x";
  world.equality_constraint_set.welds.push_back(weld);
  world.equality_constraint_set.connects.push_back(connect);
  EXPECT_EQ(message_of(world.check_names()),
            "Duplicate equality constraint name found: `x`, in connect constraint at index 0 and weld constraint at "
            "index 0");
  constraint::EqualityJoint coupling;
  coupling.name = "x";
  World joints;
  joints.equality_constraint_set.joints = {coupling, constraint::EqualityJoint{}, coupling};
  EXPECT_EQ(message_of(joints.check_names()),
            "Duplicate equality constraint name found: `x`, in joint constraint at index 0 and joint constraint at "
            "index 2");
}

TEST(WorldNames, IndexedKindsOfThisFamily) {
  expect_validate({
      {R"({"tendon_set": {"joint_tendons": [
           ["t", [], null, [[1, 2], [1, 1, 1, 1, 1]], null, "Automatic", 0, [1, 0]],
           ["t", [], null, [[1, 2], [1, 1, 1, 1, 1]], null, "Automatic", 0, [1, 0]]]}})",
       "Duplicate tendon name found: `t`, at indices 0 and 1"},
      {R"({"keyframes": [{"name": "home"}, {}, {}, {"name": "home"}]})",
       "Duplicate keyframe name found: `home`, at indices 0 and 3"},
      {R"({"extension": {"plugins": {"p": {"name": "p", "instances": [{"name": "x", "config": {}}]},
                                     "q": {"name": "q", "instances": [{"name": "x", "config": {}}]}}}})",
       "<ok>"},
      {R"({"extension": {"plugins": {"p": {"name": "plug", "instances": [{"name": "x", "config": {}},
                                                                          {"name": "x", "config": {}}]}}}})",
       "Plugin 'plug' has duplicate instance name: `x`, at indices 0 and 1"},
  });
}

const char* SITE = R"({"name": "s", "position": [0, 0, 0], "orientation": [0, 0, 0, 1], "shape": "Box", "group": 0,
                       "rgba": [1, 1, 1, 1], "size": [1, 1, 1]})";

std::string with_site(std::string document) {
  for (auto at = document.find("SITE"); at != std::string::npos; at = document.find("SITE")) {
    document.replace(at, 4, SITE);
  }
  return document;
}

TEST(WorldNames, TreeKinds) {
  expect_validate({
      {R"({"hierarchy": {"bodies": [{"link": {"name": "A", "joints": [{"name": "j"}]}},
                                    {"link": {"name": "B", "joints": [{"name": "j"}]}}]}})",
       "Duplicate joint name found: `j`, in link 'A' and link 'B'"},
      {R"({"hierarchy": {"bodies": [{"link": {"joints": [{"name": "j"}]}}, {"link": {"joints": [{"name": "j"}]}}]}})",
       "Duplicate joint name found: `j`, in link '<unnamed>' and link '<unnamed>'"},
      {R"({"hierarchy": {"geoms": [{"name": "floor"}, {"name": "floor"}]}})",
       "Duplicate geom name found: `floor`, in 'world' and 'world'"},
      {R"({"hierarchy": {"geoms": [{"name": "floor"}], "bodies": [{"link": {"name": "L", "geoms": [{"name": "floor"}]}}]}})",
       "Duplicate geom name found: `floor`, in 'world' and 'L'"},
      {R"({"hierarchy": {"bodies": [{"link": {"name": "L"}}, {"link": {"children": [{"name": "L"}]}}]}})",
       "Duplicate link name found: `L`, previous occurrence in 'root'"},
  });
  EXPECT_EQ(message_of(read<World>(with_site(R"({"hierarchy": {"bodies": [{"link": {"name": "L",
                "children": [{"name": "M", "sites": [SITE]}], "sites": [SITE]}}]}})")).validate()),
            "Duplicate site name found: `s`, in 'L' and 'M'");
  EXPECT_EQ(message_of(read<World>(with_site(R"({"hierarchy": {"sites": [SITE, SITE]}})")).validate()),
            "Duplicate site name found: `s`, in 'world' and 'world'");
}

TEST(WorldNames, ItemsOfOtherFamiliesInTheTree) {
  World cameras = read<World>(R"({"hierarchy": {"bodies": [{"link": {}}]}})");
  cameras.hierarchy.cameras = {camera("c")};
  cameras.hierarchy.bodies[0].link.cameras = {camera("c")};
  EXPECT_EQ(message_of(cameras.check_camera_names()), "Duplicate camera name found: `c`, in 'world' and '<unnamed>'");
  EXPECT_EQ(message_of(cameras.validate()), "Duplicate camera name found: `c`, in 'world' and '<unnamed>'");

  World lights;
  lights.hierarchy.lights = {light("l"), light(std::nullopt), light("l")};
  EXPECT_EQ(message_of(lights.check_light_names()), "Duplicate light name found: `l`, in 'world' and 'world'");

  World splats = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "J"}}, {"link": {"name": "K"}}]}})");
  splats.hierarchy.bodies[0].link.gaussian_splats = {splat("g", "a")};
  splats.hierarchy.bodies[1].link.gaussian_splats = {splat("g", "a")};
  EXPECT_EQ(message_of(splats.check_gaussian_splat_names()),
            "Duplicate Gaussian splat name found: `g`, in 'J' and 'K'");
}

TEST(WorldNames, DifferentKindsAndUnnamedItemsNeverClash) {
  World world = read<World>(with_site(R"({"hierarchy": {"bodies": [{"link": {"name": "x",
      "joints": [{"name": "x"}, {}, {}], "geoms": [{"name": "x"}, {}, {}], "sites": [SITE]}}, {"link": {}},
      {"link": {}}]}, "keyframes": [{}, {}]})"));
  world.hierarchy.bodies[0].link.sites[0].name = "x";
  world.hierarchy.bodies[0].link.cameras = {camera("x"), camera(std::nullopt), camera(std::nullopt)};
  world.hierarchy.lights = {light(std::nullopt), light(std::nullopt)};
  world.actuators = {make_actuator("x", joint_target("x")), make_actuator(std::nullopt, joint_target("x")),
                     make_actuator(std::nullopt, joint_target("x"))};
  world.sensors.touch = {touch_sensor("x", "x"), touch_sensor(std::nullopt, "x"), touch_sensor(std::nullopt, "x")};
  EXPECT_EQ(message_of(world.validate()), "<ok>");
}

TEST(WorldNames, FirstFailingStepWins) {
  World world = read<World>(R"({"hierarchy": {"geoms": [{"name": "g"}, {"name": "g"}]}})");
  world.actuators = {make_actuator("a", joint_target("j")), make_actuator("a", joint_target("j"))};
  EXPECT_EQ(message_of(world.validate()), "Duplicate actuator name found: `a`, at indices 0 and 1");
  // Names before assets, assets before the tree, the tree before splat references.
  world.actuators.clear();
  world.assets.gaussian_clouds["c"] = cloud("");
  EXPECT_EQ(message_of(world.validate()), "Duplicate geom name found: `g`, in 'world' and 'world'");
  world.hierarchy = read<multibody::hierarchy::Hierarchy>(R"({"bodies": [{"free": [null, 0, 0], "link": {"joints": [{}]}}]})");
  world.hierarchy.gaussian_splats = {splat("s", "unknown")};
  EXPECT_EQ(message_of(world.validate()), "Gaussian cloud path must not be empty.");
  world.assets.gaussian_clouds.clear();
  EXPECT_EQ(message_of(world.validate()),
            "Body at index 0 validation failed: Free body should not have joints in the base link.");
}

TEST(WorldTree, BodyRules) {
  expect_validate({
      {R"({"hierarchy": {"bodies": [{"free": [null, 0, 0], "link": {"joints": [{}]}}]}})",
       "Body at index 0 validation failed: Free body should not have joints in the base link."},
      {R"({"hierarchy": {"bodies": [{}, {"mocap": true, "free": [null, 0, 0], "link": {"joints": [{}]}}]}})",
       "Body at index 1 validation failed: Free body should not have joints in the base link."},
      {R"({"hierarchy": {"bodies": [{"mocap": true, "free": [null, 0, 0]}]}})",
       "Body at index 0 validation failed: Mocap body should not be free or have joints in the base link."},
      {R"({"hierarchy": {"bodies": [{"mocap": true, "link": {"joints": [{}]}}]}})",
       "Body at index 0 validation failed: Mocap body should not be free or have joints in the base link."},
      {R"({"hierarchy": {"bodies": [{"mocap": true}, {"free": [null, 0, 0]}]}})", "<ok>"},
  });
}

TEST(WorldTree, GeometryInertials) {
  expect_validate({
      {R"({"hierarchy": {"bodies": [{"link": {"name": "base", "children": [{"children": [
          {"name": "L", "geoms": [{}, {"name": "g", "inertial": {"mass": 0, "pos": [0, 0, 0]}}]}]}]}}]}})",
       "Geometry 'g' at index 1 on Link 'L' at body index 0, link index 2 inertial validation failed: zero mass "
       "cannot be combined with authored inertial component(s): pos"},
      {R"({"hierarchy": {"bodies": [{}, {"link": {"geoms": [{"inertial": {"mass": 0, "diag_inertia": [1, 1, 1]}}]}}]}})",
       "Geometry '<unnamed>' at index 0 on Link '<unnamed>' at body index 1, link index 0 inertial validation "
       "failed: zero mass cannot be combined with authored inertial component(s): diag_inertia"},
      {R"({"hierarchy": {"geoms": [{}, {"inertial": {"mass": 0, "orientation": [0, 0, 0, 1]}}]}})",
       "World Geometry '<unnamed>' at index 1 inertial validation failed: zero mass cannot be combined with "
       "authored inertial component(s): orientation"},
  });
}

TEST(WorldTree, GaussianSplats) {
  using gaussian_splat::GaussianSplat;
  struct SplatCase {
    void (*edit)(GaussianSplat&);
    const char* message;
  };
  const SplatCase cases[] = {
      {[](GaussianSplat& g) { g.group = 8; }, "Gaussian splat group must be smaller than 8."},
      {[](GaussianSplat& g) { g.opacity = 1.5f; }, "Gaussian splat opacity must be finite and in [0, 1]."},
      {[](GaussianSplat& g) { g.opacity = std::nanf(""); }, "Gaussian splat opacity must be finite and in [0, 1]."},
      {[](GaussianSplat& g) { g.splat_scale = 0.0f; }, "Gaussian splat scale multiplier must be finite and positive."},
      {[](GaussianSplat& g) { g.scale.y() = 0.0f; }, "Gaussian splat scale must contain finite positive values."},
      {[](GaussianSplat& g) { g.asset.clear(); }, "Gaussian splat asset name must not be empty."},
  };
  World world = read<World>(R"({"hierarchy": {"bodies": [{"link": {}}]}})");
  world.hierarchy.bodies[0].link.gaussian_splats = {splat("g", "cloud")};
  EXPECT_EQ(message_of(world.hierarchy.validate()), "<ok>");
  for (const auto& c : cases) {
    World edited = world;
    c.edit(edited.hierarchy.bodies[0].link.gaussian_splats[0]);
    // Unwrapped, both from the hierarchy check and from the world's validation.
    EXPECT_EQ(message_of(edited.hierarchy.validate()), c.message);
    EXPECT_EQ(message_of(edited.validate_structure()), c.message);
  }
}

TEST(WorldTree, SplatReferencesAreCheckedByValidateOnly) {
  World world;
  world.hierarchy.gaussian_splats = {splat("g", "cloud")};
  EXPECT_EQ(message_of(world.validate()), "Gaussian splat 'g' references unknown asset 'cloud'.");
  EXPECT_EQ(message_of(world.validate_structure()), "<ok>");
  world.assets.gaussian_clouds["cloud"] = cloud("a.PLY");
  EXPECT_EQ(message_of(world.validate()), "<ok>");
  world.hierarchy.bodies.push_back(make_body({}));
  world.hierarchy.bodies[0].link.gaussian_splats = {splat(std::nullopt, "other")};
  EXPECT_EQ(message_of(world.validate()), "Gaussian splat '<unnamed>' references unknown asset 'other'.");
  EXPECT_EQ(message_of(World{}.validate()), "<ok>");
}

TEST(WorldAssets, MeshAndCloudChecksRunInValidation) {
  World world;
  mesh::MeshData data;
  data.vertices = {Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX()};
  data.normal = std::vector<Eigen::Vector3f>{Eigen::Vector3f::UnitZ()};
  data.name = "box";
  world.assets.meshes["m"] = mesh_buffer(data);
  EXPECT_EQ(message_of(world.validate()), "Mesh 'box' has inconsistent normal length: 1, expected 2");
  world.assets.meshes["m"] = mesh_file("missing.obj");
  world.assets.gaussian_clouds["c"] = cloud("scan.obj");
  EXPECT_EQ(message_of(world.validate()), "Gaussian cloud path 'scan.obj' must use .ply or .gcloud extension.");
  world.assets.gaussian_clouds["c"] = cloud("scan.GCloud");
  EXPECT_EQ(message_of(world.validate()), "<ok>");
}

}  // namespace
