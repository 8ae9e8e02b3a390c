// Folding one world into another.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "world_builders.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace builders;
using read_support::message_of;
using read_support::read;

/// A world holding one item of every appended kind, each named after `tag`.
World tagged_world(const std::string& tag) {
  // The capital T in this text stands in for the tag, so one literal yields worlds whose names
  // differ. `shape_fit` and `extent` get values that a default World does not have, so a test can
  // tell a field that was carried over from one left alone.
  std::string document = R"({
    "name": "T", "hierarchy": {"bodies": [{"link": {"name": "T_link"}}], "geoms": [{"name": "T_geom"}],
      "sites": [{"name": "T_site", "position": [0, 0, 0], "orientation": [0, 0, 0, 1], "shape": "Box",
                 "group": 0, "rgba": [1, 1, 1, 1], "size": [1, 1, 1]}]},
    "collision_ignores": {"link_pairs": [["T_a", "T_b"]]},
    "equality_constraint_set": {
      "connects": [["T_connect", true, [[1, 2], [1, 1, 1, 1, 1]], {"SitePair": ["a", "b"]}]],
      "welds": [["T_weld", true, [[1, 2], [1, 1, 1, 1, 1]], {"SitePair": ["a", "b", 1]}]],
      "joints": [["T_coupling", true, [[1, 2], [1, 1, 1, 1, 1]], "j", null, [0, 1, 0, 0, 0]]]},
    "tendon_set": {"joint_tendons": [["T_tendon", [], null, [[1, 2], [1, 1, 1, 1, 1]], null, "Automatic", 0, [1, 0]]]},
    "keyframes": [{"name": "T_key"}],
    "statistic": {"extent": [1, 1, 1]},
    "extension": {"plugins": {"T_plugin": {"name": "T_plugin", "instances": []}}},
    "compile_options": {"shape_fit": "Aabb"}
  })";
  // The search resumes `tag.size()` characters on, past the text just inserted, so a tag that
  // itself holds a T is not expanded again. With tag "B", `"T_link"` becomes `"B_link"` and the
  // search goes on at the underscore.
  for (auto at = document.find('T'); at != std::string::npos; at = document.find('T', at + tag.size())) {
    // Two shapes count as a placeholder: `T_` at the head of an item name, and `T",` for the bare
    // world name.
    if (document.compare(at, 2, "T_") == 0 || document.compare(at, 3, "T\",") == 0) document.replace(at, 1, tag);
  }
  // The remaining content is set on the object. `source_path` has to be, because the reader
  // ignores a key of that name.
  World world = read<World>(document);
  world.source_path = "/" + tag + ".json";
  world.free_camera.orthographic = true;
  auto& h = world.hierarchy;
  h.lights = {light(tag + "_light")};
  h.cameras = {camera(tag + "_camera")};
  // No cloud asset is added for this splat, so `validate()` rejects a tagged world until its
  // splats are cleared, although `merge` accepts it.
  h.gaussian_splats = {splat(tag + "_splat", tag + "_cloud")};
  world.actuators = {make_actuator(tag + "_act", actuator::JointTarget{"j"})};
  world.sensors.subtree = {subtree_sensor(tag + "_subtree", "l")};
  world.sensors.frame = {frame_sensor(tag + "_frame", sensor::LinkObject{"l"})};
  world.sensors.joint = {joint_sensor(tag + "_joint", "j")};
  world.sensors.touch = {touch_sensor(tag + "_touch", "s")};
  world.sensors.contact = {contact_sensor(tag + "_contact", sensor::GeomPair{"a", "b"})};
  world.sensors.lidar = {lidar_sensor(tag + "_lidar", "s")};
  return world;
}

// An unnamed item becomes "-" instead of being skipped, so the result keeps the length and the
// positions of `items`.
template <class T>
std::vector<std::string> names(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name.value_or("-"));
  return out;
}

// The tag at the head of a name tells which world an item came from, so comparing with {"A", "B"}
// checks count and order at once: a lost, doubled or prepended item changes the list.
TEST(WorldMerge, AppendsSceneContentInOrder) {
  World world = tagged_world("A");
  ASSERT_EQ(world.name, "A");
  EXPECT_EQ(message_of(world.merge(tagged_world("B"))), "<ok>");
  const std::vector<std::string> both = {"A", "B"};
  // Cuts a name at its first underscore, so "B_geom" gives "B". Without an underscore `find`
  // returns npos and the whole string stays.
  auto tags = [](const std::vector<std::string>& full) {
    std::vector<std::string> out;
    for (const auto& n : full) out.push_back(n.substr(0, n.find('_')));
    return out;
  };
  std::vector<std::string> bodies;
  for (const auto& body : world.hierarchy.bodies) bodies.push_back(*body.link.name);
  EXPECT_EQ(tags(bodies), both);
  EXPECT_EQ(tags(names(world.hierarchy.geoms)), both);
  EXPECT_EQ(tags(names(world.hierarchy.lights)), both);
  EXPECT_EQ(tags(names(world.hierarchy.cameras)), both);
  EXPECT_EQ(tags(names(world.hierarchy.sites)), both);
  EXPECT_EQ(tags(names(world.hierarchy.gaussian_splats)), both);
  EXPECT_EQ(tags(names(world.actuators)), both);
  // Link pairs carry no name, so the position is checked directly: index 0 is A's pair and index 1
  // the appended one.
  EXPECT_EQ(world.collision_ignores.link_pairs[1][0], "B_a");
  EXPECT_EQ(tags(names(world.equality_constraint_set.connects)), both);
  EXPECT_EQ(tags(names(world.equality_constraint_set.welds)), both);
  EXPECT_EQ(tags(names(world.equality_constraint_set.joints)), both);
  EXPECT_EQ(tags(names(world.sensors.subtree)), both);
  EXPECT_EQ(tags(names(world.sensors.frame)), both);
  EXPECT_EQ(tags(names(world.sensors.joint)), both);
  EXPECT_EQ(tags(names(world.sensors.touch)), both);
  EXPECT_EQ(tags(names(world.sensors.contact)), both);
  EXPECT_EQ(tags(names(world.sensors.lidar)), both);
  EXPECT_EQ(tags(names(world.tendon_set.joint_tendons)), both);
}

TEST(WorldMerge, WholeDocumentFieldsOfTheOtherWorldAreDropped) {
  World world = tagged_world("A");
  World other = tagged_world("B");
  // Both tagged worlds start with the same visual settings, so one has to be changed before the
  // merge for a copied value to show.
  other.visual.ssao = true;
  world.merge(other).value();
  EXPECT_FALSE(world.visual.ssao);
  EXPECT_EQ(world.name, "A");
  EXPECT_EQ(names(world.keyframes), std::vector<std::string>{"A_key"});
  EXPECT_EQ(world.extension.plugins.size(), 1u);
  EXPECT_TRUE(world.extension.plugins.contains("A_plugin"));
  EXPECT_EQ(world.source_path, "/A.json");
  EXPECT_EQ(world.compile_options.shape_fit, others::ShapeFit::Aabb);
  EXPECT_TRUE(world.free_camera.orthographic);

  // Both tagged worlds set `shape_fit` and `orthographic` alike, so a default receiver is what
  // shows that B's values stay behind: it still has InertiaBox and false afterwards.
  World plain;
  plain.merge(tagged_world("B")).value();
  EXPECT_EQ(plain.name, "");
  EXPECT_TRUE(plain.keyframes.empty());
  EXPECT_TRUE(plain.extension.plugins.empty());
  EXPECT_FALSE(plain.statistic.extent);
  EXPECT_FALSE(plain.free_camera.orthographic);
  EXPECT_EQ(plain.compile_options.shape_fit, others::ShapeFit::InertiaBox);
  EXPECT_FALSE(plain.source_path);
}

// Assets are joined by key. The clash on "m" is no error and keeps the receiver's mesh, "n" is
// added because its key is free, and the skybox is taken over while this world has none.
TEST(WorldMerge, AssetsKeepThisWorldsEntries) {
  World world;
  world.assets.meshes["m"] = mesh_file("mine.obj");
  World other;
  other.assets.meshes["m"] = mesh_file("theirs.obj");
  other.assets.meshes["n"] = mesh_file("new.obj");
  other.assets.skybox = "theirs";
  world.merge(other).value();
  EXPECT_EQ(std::get<mesh::MeshPath>(world.assets.meshes.at("m").source).path, "mine.obj");
  EXPECT_EQ(std::get<mesh::MeshPath>(world.assets.meshes.at("n").source).path, "new.obj");
  EXPECT_EQ(world.assets.skybox, "theirs");
  world.assets.skybox = "mine";
  // By now both mesh keys exist and the skybox is set, so this second merge has nothing to fill in
  // and still succeeds.
  world.merge(other).value();
  EXPECT_EQ(world.assets.skybox, "mine");
}

TEST(WorldMerge, SimulationOptionsKeepExisting) {
  World world;
  world.simulate_option.timestep = 0.002f;
  World other;
  other.simulate_option.timestep = 0.05f;
  other.simulate_option.gravity = {0, 0, -1};
  world.merge(other).value();
  EXPECT_EQ(world.simulate_option.timestep, 0.002f);
  EXPECT_EQ(world.simulate_option.gravity, (std::array<float, 3>{0, 0, -1}));
}

// The content is appended before the check runs and is not rolled back on failure. A caller that
// needs the old state after an error must keep a copy.
TEST(WorldMerge, FailedCheckKeepsTheMergedContent) {
  World world = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "base"}}]}})");
  const auto result = world.merge(read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "base"}}]}})"));
  EXPECT_EQ(message_of(result), "Duplicate link name found: `base`, previous occurrence in 'root'");
  EXPECT_EQ(world.hierarchy.bodies.size(), 2u);
  World actuated;
  actuated.actuators = {make_actuator("a", actuator::JointTarget{"j"})};
  // Merging a world with itself doubles its one actuator, hence indices 0 and 1 in the message.
  EXPECT_EQ(message_of(actuated.merge(actuated)), "Duplicate actuator name found: `a`, at indices 0 and 1");
  // Reading accepts a free body with a joint in its base link; the rule is enforced by the check
  // at the end of the merge.
  World free = read<World>(R"({"hierarchy": {"bodies": [{"free": [null, 0, 0], "link": {"joints": [{}]}}]}})");
  EXPECT_EQ(message_of(World{}.merge(free)),
            "Body at index 0 validation failed: Free body should not have joints in the base link.");
}

TEST(WorldMerge, DefaultWorldChangesNothingAndSplatReferencesAreNotChecked) {
  World world = tagged_world("A");
  // The splat names a cloud that the world lacks, and the baseline `validate()` below would fail
  // on it.
  world.hierarchy.gaussian_splats.clear();
  ASSERT_EQ(message_of(world.validate()), "<ok>");
  const World before = world;
  EXPECT_EQ(message_of(world.merge(World{})), "<ok>");
  EXPECT_EQ(world.hierarchy.bodies.size(), before.hierarchy.bodies.size());
  EXPECT_EQ(names(world.actuators), names(before.actuators));
  EXPECT_EQ(world.assets.meshes.size(), before.assets.meshes.size());
  EXPECT_EQ(names(world.keyframes), names(before.keyframes));

  World splats;
  // `merge` lets the dangling splat reference pass and `validate()` reports it, so a successful
  // merge does not replace a validation of the finished world.
  EXPECT_EQ(message_of(splats.merge(tagged_world("B"))), "<ok>");
  EXPECT_EQ(message_of(splats.validate()), "Gaussian splat 'B_splat' references unknown asset 'B_cloud'.");
}

// Both sides hold a link named "x", yet even NoConflict succeeds: this function appends without
// comparing names. Duplicate link names come to light in the merge of whole worlds.
TEST(HierarchyMerge, AppendsUnderEveryStrategy) {
  using tarven_utils::merge::MergeMode;
  const auto one = read<multibody::hierarchy::Hierarchy>(R"({"bodies": [{"link": {"name": "x"}}]})");
  for (const auto mode : {MergeMode::KeepExisting, MergeMode::Overwrite, MergeMode::NoConflict}) {
    // A fresh copy per mode keeps the expected count at 2; reusing one hierarchy would let it grow
    // from pass to pass.
    auto h = one;
    EXPECT_TRUE(multibody::hierarchy::merge(h, one, mode));
    EXPECT_EQ(h.bodies.size(), 2u);
  }
}

}  // namespace
