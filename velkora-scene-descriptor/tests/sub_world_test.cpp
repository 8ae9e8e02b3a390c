// Cutting the sub-world under one link out of a world.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/tools/sub_world.hpp"
#include "world_builders.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace builders;
using read_support::read;
using tools::sub_world::gen_sub_world;

// Records the error and hands back an empty world, because a function with a return value cannot
// use ASSERT. Moving out of the local result avoids copying the whole world.
World cut(const World& world, std::string_view link) {
  auto sub = gen_sub_world(world, link);
  if (!sub) {
    ADD_FAILURE() << sub.error();
    return World{};
  }
  return std::move(*sub);
}

// Returns a marker text when the cut unexpectedly succeeds, so the comparison in the test fails
// with a readable difference instead of reading an error that is not there.
std::string error_of(const World& world, std::string_view link) {
  auto sub = gen_sub_world(world, link);
  return sub ? std::string("<cut>") : sub.error();
}

/// Bodies A (one Ball joint on its base) and B (a Revolute joint on its base, a Slide joint
/// on its child C); 4 + 1 + 1 = 6 position and 3 + 1 + 1 = 5 velocity coordinates.
const char* TWO_BODIES = R"({"name": "robot", "hierarchy": {"bodies": [
    {"link": {"name": "A", "joints": [{"name": "ball", "type_": "Ball"}]}},
    {"link": {"name": "B", "joints": [{"name": "hinge"}], "children": [
        {"name": "C", "local_translation": [0, 0, 1], "joints": [{"name": "slide", "type_": "Slide"}]}]}}]},
  "keyframes": [{"name": "k", "dof_pos": [0, 1, 2, 3, 4, 5], "dof_vel": [10, 11, 12, 13, 14]}]})";

// The position values equal their own indices, and the velocities are their index plus 10, so a
// result shows directly where its slice began. For C the ball and the hinge come first: 4 + 1 = 5
// positions and 3 + 1 = 4 velocities, giving the values 5 and 14. B starts after the ball alone,
// at position 4, and its slice covers the joint of its child as well.
TEST(SubWorld, CoordinatesBeforeTheLinkAreSkipped) {
  const World world = read<World>(TWO_BODIES);
  const World sub = cut(world, "C");
  ASSERT_EQ(sub.keyframes.size(), 1u);
  EXPECT_EQ(sub.keyframes[0].name, "k");
  EXPECT_EQ(sub.keyframes[0].dof_pos, std::vector<float>{5});
  EXPECT_EQ(sub.keyframes[0].dof_vel, std::vector<float>{14});
  EXPECT_EQ(cut(world, "B").keyframes[0].dof_pos, (std::vector<float>{4, 5}));
  EXPECT_EQ(cut(world, "A").keyframes[0].dof_vel, (std::vector<float>{10, 11, 12}));
  // The source is unchanged.
  EXPECT_EQ(world.hierarchy.bodies.size(), 2u);
}

// The free joint and the mocap flag belong to the body and so to its base link. Cutting at arm
// must drop both, while cutting at base must keep both. The arm's local translation is carried
// over as written, and its child comes along.
TEST(SubWorld, DeeperLinkBecomesAFixedBodyKeepingItsPose) {
  const World world = read<World>(R"({"hierarchy": {"bodies": [{"mocap": true, "free": ["root", 0, 0],
      "link": {"name": "base", "children": [{"name": "arm", "local_translation": [1, 2, 3],
          "children": [{"name": "hand"}]}]}}]}})");
  const World arm = cut(world, "arm");
  ASSERT_EQ(arm.hierarchy.bodies.size(), 1u);
  const auto& body = arm.hierarchy.bodies[0];
  EXPECT_FALSE(body.free);
  EXPECT_FALSE(body.mocap);
  EXPECT_EQ(body.link.name, "arm");
  EXPECT_EQ(body.link.local_translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(body.link.children[0].name, "hand");
  const World base = cut(world, "base");
  EXPECT_TRUE(base.hierarchy.bodies[0].mocap);
  EXPECT_EQ(base.hierarchy.bodies[0].free->name, "root");
}

/// A free body F (its child has a Revolute joint) before a fixed arm whose shoulder has a
/// Ball joint and whose elbow a Revolute one: positions 7 + 1 | 4 + 1, velocities 6 + 1 | 3 + 1.
const char* FREE_THEN_ARM = R"({"hierarchy": {"bodies": [
    {"free": [null, 0, 0], "link": {"name": "F", "children": [{"name": "F1", "joints": [{"name": "f1"}]}]}},
    {"link": {"name": "shoulder", "joints": [{"name": "s", "type_": "Ball"}],
              "children": [{"name": "elbow", "joints": [{"name": "e"}]}]}}]},
  "keyframes": [{"dof_pos": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
                 "dof_vel": [20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30]}]})";

// The elbow lies behind the free body's 7 + 1 positions and the shoulder's 4, at offset 12; its
// velocity offset is 6 + 1 + 3 = 10, where the value is 30. The shoulder starts at 8 and 7, and
// its slices run to the end of both lists.
TEST(SubWorld, FreeBodyBeforeAnArm) {
  const World world = read<World>(FREE_THEN_ARM);
  const World elbow = cut(world, "elbow");
  EXPECT_EQ(elbow.keyframes[0].dof_pos, std::vector<float>{12});
  EXPECT_EQ(elbow.keyframes[0].dof_vel, std::vector<float>{30});
  const World shoulder = cut(world, "shoulder");
  EXPECT_EQ(shoulder.keyframes[0].dof_pos, (std::vector<float>{8, 9, 10, 11, 12}));
  EXPECT_EQ(shoulder.keyframes[0].dof_vel, (std::vector<float>{27, 28, 29, 30}));
  // A deeper link of the free body: its body's free coordinates come before it.
  const World f1 = cut(world, "F1");
  EXPECT_EQ(f1.keyframes[0].dof_pos, std::vector<float>{7});
  EXPECT_EQ(f1.keyframes[0].dof_vel, std::vector<float>{26});
}

// When the base itself is cut, its free coordinates belong to the slice: 7 + 1 = 8 positions and 6
// + 1 = 7 velocities from offset 0. This is the opposite of the cut at F1, where they are skipped.
TEST(SubWorld, FreeBodysBaseCarriesItsFreeCoordinates) {
  const World world = read<World>(FREE_THEN_ARM);
  const World free = cut(world, "F");
  EXPECT_EQ(free.keyframes[0].dof_pos, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(free.keyframes[0].dof_vel, (std::vector<float>{20, 21, 22, 23, 24, 25, 26}));
  ASSERT_TRUE(free.hierarchy.bodies[0].free);
  // The same world with the arm first: the free body's slice starts after the arm's five
  // position and four velocity coordinates.
  World swapped = world;
  // Swaps the bodies but leaves the keyframe numbers where they are, so the values still show
  // their indices. The free body's 8 positions are now 5 to 12.
  std::swap(swapped.hierarchy.bodies[0], swapped.hierarchy.bodies[1]);
  EXPECT_EQ(cut(swapped, "F").keyframes[0].dof_pos, (std::vector<float>{5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(cut(swapped, "F").keyframes[0].dof_vel, (std::vector<float>{24, 25, 26, 27, 28, 29, 30}));
}

TEST(SubWorld, ShortKeyframesFailWithoutReadingPastTheirEnd) {
  World world = read<World>(FREE_THEN_ARM);
  // Twelve values cover the indices 0 to 11, one short of the elbow's coordinate at 12. The
  // keyframe has no name yet, so the message falls back to its index.
  world.keyframes[0].dof_pos.resize(12);
  EXPECT_EQ(error_of(world, "elbow"),
            "Keyframe at index 0 cannot be cut for link 'elbow': dof_pos holds 12 values, the slice needs 1 from "
            "offset 12");
  world.keyframes[0].name = "home";
  world.keyframes[0].dof_pos.resize(3);
  EXPECT_EQ(error_of(world, "F1"),
            "Keyframe 'home' cannot be cut for link 'F1': dof_pos holds 3 values, the slice needs 1 from offset 7");
  // An empty dof_pos is no error: it counts as not given. The check therefore gets as far as
  // dof_vel, whose 2 values cannot supply the 7 that F needs.
  world.keyframes[0].dof_pos.clear();
  world.keyframes[0].dof_vel.resize(2);
  EXPECT_EQ(error_of(world, "F"),
            "Keyframe 'home' cannot be cut for link 'F': dof_vel holds 2 values, the slice needs 7 from offset 0");

  World actuated = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "L", "joints": [{"name": "j"}]}}]},
      "keyframes": [{"name": "k", "ctrl": [1, 2]}]})");
  // The first two actuators target a joint outside the link and are dropped. The third is kept and
  // has index 2 in the source list, so ctrl would need 3 values; the message uses that source
  // index, not the position in the result.
  actuated.actuators = {make_actuator(std::nullopt, actuator::JointTarget{"x"}),
                        make_actuator(std::nullopt, actuator::JointTarget{"x"}),
                        make_actuator(std::nullopt, actuator::JointTarget{"j"})};
  EXPECT_EQ(error_of(actuated, "L"),
            "Keyframe 'k' cannot be cut for link 'L': ctrl holds 2 values, the kept actuator at index 2 needs 3");
}

// Controls are picked by the source index of the kept actuators: the one left is at index 2, so
// ctrl becomes just the value 3. A keyframe left without any values is dropped, which is why
// "empty" does not appear. The missing dof_pos stays empty although the link has a joint.
TEST(SubWorld, KeyframeControlsFollowTheKeptActuators) {
  World world = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "L", "joints": [{"name": "j"}]}}]},
      "keyframes": [{"name": "controls", "ctrl": [1, 2, 3]}, {"name": "empty"}]})");
  world.actuators = {make_actuator(std::nullopt, actuator::JointTarget{"x"}),
                     make_actuator(std::nullopt, actuator::JointTarget{"y"}), make_actuator("kept", actuator::JointTarget{"j"})};
  const World sub = cut(world, "L");
  ASSERT_EQ(sub.actuators.size(), 1u);
  EXPECT_EQ(sub.actuators[0].name, "kept");
  ASSERT_EQ(sub.keyframes.size(), 1u);
  EXPECT_EQ(sub.keyframes[0].name, "controls");
  EXPECT_EQ(sub.keyframes[0].ctrl, std::vector<float>{3});
  EXPECT_TRUE(sub.keyframes[0].dof_pos.empty());

  // With the matching actuator and the joint both gone, nothing of "controls" remains after the
  // cut, so this keyframe disappears too.
  World none = world;
  none.actuators.pop_back();
  none.hierarchy.bodies[0].link.joints.clear();
  EXPECT_TRUE(cut(none, "L").keyframes.empty());
}

// One scene pairs items that refer into the subtree under root with items that refer out of it,
// for each kind of reference. Names ending in i or j (ji, jj, gi, si, sj, mi) lie inside; those
// ending in o (jo, go, mo), together with out and floor, lie outside.
TEST(SubWorld, ReferencesInsideTheSubtreeAreKept) {
  World world = read<World>(R"({"name": "scene",
    "hierarchy": {"bodies": [
      {"link": {"name": "out", "joints": [{"name": "jo"}], "geoms": [{"name": "go", "mesh": "mo"}]}},
      {"link": {"name": "root", "children": [{"name": "in", "joints": [{"name": "ji"}, {"name": "jj"}],
          "geoms": [{"name": "gi", "mesh": "mi", "hfield": "hi", "visual": {"material": "skin", "group": 0}}],
          "sites": [{"name": "si", "position": [0, 0, 0], "orientation": [0, 0, 0, 1], "shape": "Box",
                     "group": 0, "rgba": [1, 1, 1, 1], "size": [1, 1, 1]},
                    {"name": "sj", "position": [0, 0, 0], "orientation": [0, 0, 0, 1], "shape": "Box",
                     "group": 0, "rgba": [1, 1, 1, 1], "size": [1, 1, 1]}]}]}}],
      "geoms": [{"name": "floor"}]},
    "tendon_set": {"joint_tendons": [
      ["inside", [["ji", 1], ["jj", 1]], null, [[1, 2], [1, 1, 1, 1, 1]], null, "Automatic", 0, [1, 0]],
      ["across", [["ji", 1], ["jo", 1]], null, [[1, 2], [1, 1, 1, 1, 1]], null, "Automatic", 0, [1, 0]],
      ["empty", [], null, [[1, 2], [1, 1, 1, 1, 1]], null, "Automatic", 0, [1, 0]]]},
    "equality_constraint_set": {
      "connects": [["c_world", true, [[1, 2], [1, 1, 1, 1, 1]], {"LinkAnchor": ["in", null, [0, 0, 0]]}],
                   ["c_out", true, [[1, 2], [1, 1, 1, 1, 1]], {"LinkAnchor": ["in", "out", [0, 0, 0]]}],
                   ["c_sites", true, [[1, 2], [1, 1, 1, 1, 1]], {"SitePair": ["si", "sj"]}]],
      "welds": [["w_in", true, [[1, 2], [1, 1, 1, 1, 1]], {"LinkAnchor": ["root", "in", [0, 0, 0], null, 1]}],
                ["w_site", true, [[1, 2], [1, 1, 1, 1, 1]], {"SitePair": ["si", "floor", 1]}]],
      "joints": [["j_pair", true, [[1, 2], [1, 1, 1, 1, 1]], "ji", "jj", [0, 1, 0, 0, 0]],
                 ["j_one", true, [[1, 2], [1, 1, 1, 1, 1]], "jj", null, [0, 1, 0, 0, 0]],
                 ["j_out", true, [[1, 2], [1, 1, 1, 1, 1]], "jo", "ji", [0, 1, 0, 0, 0]]]},
    "collision_ignores": {"link_pairs": [["in", "root"], ["in", "out"]]},
    "simulate_option": {"timestep": 0.5, "constraint_solver_iterations": 1, "constraint_solver_tolerance": 1,
        "friction_model": 0, "solver_type": "Newton", "disable_constraints": true, "disable_contacts": true,
        "disable_actuators": true, "disable_frictionloss": true, "disable_equality": true, "disable_limit": true,
        "disable_damping": true, "disable_gravity": true, "safty_damping_clamp": false},
    "compile_options": {"shape_fit": "Aabb"},
    "extension": {"plugins": {"p": {"name": "p", "instances": []}}}
  })");
  world.hierarchy.bodies[1].link.children[0].gaussian_splats = {splat(std::nullopt, "ci")};
  // The switches set here and the options in the JSON above differ from the defaults, so the
  // checks at the end can tell a reset from a copy.
  world.free_camera.orthographic = true;
  world.visual.ssao = true;
  auto& assets = world.assets;
  assets.meshes = {{"mi", mesh_file("in.obj")}, {"mo", mesh_file("out.obj")}};
  assets.hfields = {{"hi", hfield_file("h.png")}};
  // The material is used by a geometry inside and leads on to two textures, one as its base and
  // one as a layer. The material "paint" and its texture are not referenced from the subtree.
  assets.materials = {{"skin", material("base", {"detail"})}, {"paint", material("other")}};
  assets.textures = {{"base", texture_file("b.png")}, {"detail", texture_file("d.png")},
                     {"other", texture_file("o.png")}};
  // The skybox names a texture that does survive, which shows that it is dropped as a scene
  // setting and not for lack of its texture.
  assets.skybox = "base";
  assets.gaussian_clouds = {{"ci", cloud("c.ply")}, {"co", cloud("o.ply")}};
  // Actuators can depend on the subtree indirectly: a_inside stays because its tendon stays, and
  // a_across goes together with its tendon.
  world.actuators = {make_actuator("a_inside", actuator::TendonTarget{"inside"}),
                     make_actuator("a_across", actuator::TendonTarget{"across"}),
                     make_actuator("a_joint", actuator::JointTarget{"jj"}),
                     make_actuator("a_base", actuator::FloatingBase{"jo"}), make_actuator("a_link", actuator::LinkTarget{"in"}),
                     make_actuator("a_out", actuator::LinkTarget{"out"})};
  auto& sensors = world.sensors;
  sensors.subtree = {subtree_sensor("st_in", "in"), subtree_sensor("st_out", "out")};
  sensors.frame = {frame_sensor("f_geom", sensor::GeomObject{"gi"}), frame_sensor("f_site", sensor::SiteObject{"si"}),
                   frame_sensor("f_link", sensor::LinkInertiaObject{"root"}),
                   frame_sensor("f_out", sensor::LinkObject{"out"})};
  // A frame sensor on a geometry of the subtree stays whatever its reference frame names.
  sensors.frame[0].ref_frame = sensor::ObjectFrame{sensor::LinkObject{"out"}};
  sensors.joint = {joint_sensor("j_in", "ji"), joint_sensor("j_out", "jo")};
  sensors.touch = {touch_sensor("t_in", "sj"), touch_sensor("t_out", "floor")};
  // A contact pair needs both sides inside. One side outside is enough to drop it, as with the
  // floor geometry and the link out.
  sensors.contact = {contact_sensor("c_geoms", sensor::GeomPair{"gi", "gi"}),
                     contact_sensor("c_floor", sensor::GeomPair{"gi", "floor"}),
                     contact_sensor("c_links", sensor::SubtreePair{"root", "in"}),
                     contact_sensor("c_mixed", sensor::LinkPair{"in", "out"})};
  sensors.lidar = {lidar_sensor("l_in", "si")};
  World source = world;
  source.source_path = "/models/robot.json";
  const World sub = cut(source, "root");

  // Collects the keys in iteration order, so the expected lists check the order as well as the
  // set.
  auto keys = [](const auto& map) {
    std::vector<std::string> out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
  };
  // Shows an unnamed item as "-", so it would appear in the comparison instead of vanishing from
  // it.
  auto names = [](const auto& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.name.value_or("-"));
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(sub.name, "scene");
  EXPECT_EQ(sub.source_path, "/models/robot.json");
  EXPECT_EQ(keys(sub.assets.meshes), Names{"mi"});
  EXPECT_EQ(keys(sub.assets.hfields), Names{"hi"});
  EXPECT_EQ(keys(sub.assets.materials), Names{"skin"});
  EXPECT_EQ(keys(sub.assets.textures), (Names{"base", "detail"}));
  EXPECT_FALSE(sub.assets.skybox);
  EXPECT_EQ(keys(sub.assets.gaussian_clouds), Names{"ci"});
  // A tendon needs all its joints inside. The one without joints meets that condition trivially
  // and is kept, while "across" fails on jo.
  EXPECT_EQ(names(sub.tendon_set.joint_tendons), (Names{"inside", "empty"}));
  EXPECT_EQ(names(sub.actuators), (Names{"a_inside", "a_joint", "a_link"}));
  // A null second link does not count as an outside reference, so c_world stays. A named link or
  // site outside the subtree removes the constraint, as with c_out here and w_site among the
  // welds.
  EXPECT_EQ(names(sub.equality_constraint_set.connects), (Names{"c_world", "c_sites"}));
  EXPECT_EQ(names(sub.equality_constraint_set.welds), Names{"w_in"});
  // The second joint is optional, so j_one stays on its single inside joint. For j_out the first
  // joint lies outside, and the inside second one does not save it.
  EXPECT_EQ(names(sub.equality_constraint_set.joints), (Names{"j_pair", "j_one"}));
  ASSERT_EQ(sub.collision_ignores.link_pairs.size(), 1u);
  EXPECT_EQ(sub.collision_ignores.link_pairs[0][1], "root");
  EXPECT_EQ(names(sub.sensors.subtree), Names{"st_in"});
  EXPECT_EQ(names(sub.sensors.frame), (Names{"f_geom", "f_site", "f_link"}));
  EXPECT_EQ(names(sub.sensors.joint), Names{"j_in"});
  EXPECT_EQ(names(sub.sensors.touch), Names{"t_in"});
  EXPECT_EQ(names(sub.sensors.contact), (Names{"c_geoms", "c_links"}));
  EXPECT_EQ(names(sub.sensors.lidar), Names{"l_in"});
  // Geometries attached directly to the hierarchy belong to no body, so the floor is not part of a
  // cut.
  EXPECT_TRUE(sub.hierarchy.geoms.empty());
  EXPECT_EQ(sub.hierarchy.bodies.size(), 1u);
  // Settings of the whole document are not carried over.
  EXPECT_EQ(sub.simulate_option.timestep, 0.01f);
  EXPECT_EQ(sub.simulate_option.solver_type, physics::SolverType::PGS);
  EXPECT_FALSE(sub.free_camera.orthographic);
  EXPECT_FALSE(sub.visual.ssao);
  EXPECT_EQ(sub.compile_options.shape_fit, others::ShapeFit::InertiaBox);
  EXPECT_TRUE(sub.extension.plugins.empty());
}

TEST(SubWorld, UnknownLink) {
  const World world = read<World>(TWO_BODIES);
  EXPECT_EQ(error_of(world, "Z"), "Link 'Z' not found in the world robot");
  // A world without a name leaves the message ending in a space, which the comparison includes.
  EXPECT_EQ(error_of(World{}, "Z"), "Link 'Z' not found in the world ");
}

// The name x occurs twice, and the search finishes one body's tree before the next. The child in
// the first body (gravcomp 1) therefore wins over the base of the second (gravcomp 2), although
// the latter is less deep.
TEST(HierarchyLookup, FindLinkAndGetSub) {
  auto h = read<multibody::hierarchy::Hierarchy>(R"({"bodies": [
      {"link": {"children": [{"name": "x", "gravcomp": 1}]}}, {"link": {"name": "x", "gravcomp": 2}}],
      "geoms": [{}]})");
  ASSERT_NE(h.find_link("x"), nullptr);
  EXPECT_EQ(h.find_link("x")->gravcomp, 1.0f);
  // The first body's base link has no name, and a placeholder for unnamed links must not match it.
  EXPECT_EQ(h.find_link("<unnamed>"), nullptr);
  // The mutable lookup returns a pointer into the tree itself, so the change is visible through
  // the hierarchy and in the part taken out afterwards.
  h.find_link_mut("x")->gravcomp = 3.0f;
  EXPECT_EQ(h.bodies[0].link.children[0].gravcomp, 3.0f);
  const auto sub = h.get_sub("x");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->bodies.size(), 1u);
  EXPECT_EQ(sub->bodies[0].link.gravcomp, 3.0f);
  EXPECT_TRUE(sub->geoms.empty());
  // An unknown name gives an empty result, which callers have to test before using it.
  EXPECT_FALSE(h.get_sub("y"));
}

}  // namespace
