// Merging fragments one after another through the accumulator gives what `World::merge`
// gives: the same world and, merge by merge, the same message.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/tools/world_accumulator.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "world_builders.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace builders;
using read_support::message_of;
using read_support::read;
using tools::WorldAccumulator;

// Builds a fragment with one body whose base link has a single child. `body_named("a")` claims the
// link names `a` and `a_child` and the joint name `a_joint`; a non-empty `geom` adds one geometry
// to the child. The names are pasted into the JSON unescaped, so they must not contain quotes or
// backslashes.
World body_named(const std::string& link, const std::string& geom = "") {
  std::string geoms = geom.empty() ? "" : R"(, "geoms": [{"name": ")" + geom + R"("}])";
  return read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": ")" + link + R"(", "children": [{"name": ")" +
                     link + R"(_child", "joints": [{"name": ")" + link + R"(_joint"}])" + geoms + "}]}}]}}");
}

// The edit runs before this returns, so a lambda passed in may capture locals by reference.
World with(const std::function<void(World&)>& edit) {
  World world;
  edit(world);
  return world;
}

// Cannot collide with a real position, since merges are counted from 0.
constexpr int kNever = -1;

// One scenario: the world both sides start from, the fragments merged in order, and the index of
// the first merge expected to fail. Fragments after that index are still merged, which exercises
// the state left behind by a failure.
struct Sequence {
  const char* label;
  World start;
  std::vector<World> fragments;
  /// The first merge that fails.
  int failing;
};

std::vector<Sequence> sequences() {
  // Two vertices but only one normal, so the mesh is refused when it is checked. Under the key
  // `m`, which is already taken, it goes unnoticed; under the new key `n` it makes merge 2 fail.
  mesh::MeshData broken;
  broken.vertices = {Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX()};
  broken.normal = std::vector<Eigen::Vector3f>{Eigen::Vector3f::UnitZ()};
  broken.name = "broken";
  return {
      {"distinct siblings", {}, {body_named("a"), body_named("b"), body_named("c", "g")}, kNever},
      {"link name seen again", {}, {body_named("a"), body_named("b"), body_named("a"), body_named("d")}, 2},
      {"joint name seen again", {}, {body_named("a"), read<World>(R"({"hierarchy": {"bodies": [
          {"link": {"name": "x", "joints": [{"name": "a_joint"}]}}]}})")}, 1},
      {"world geometry after a link's", {}, {body_named("a", "g"), read<World>(R"({"hierarchy": {"geoms": [
          {"name": "g"}]}})")}, 1},
      {"two bodies of one fragment", {}, {read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "a"}},
          {"link": {"name": "a"}}]}})")}, 0},
      {"lights, cameras, sites and splats",
       {},
       {with([](World& w) {
          // Camera `l` in the next fragment is accepted beside light `l`, so the two kinds do not
          // share names. Merge 2 fails on the repeated splat `s`. No fragment supplies the asset
          // `cloud`, and merging does not ask for it.
          w.hierarchy.lights = {light("l")};
          w.hierarchy.cameras = {camera("c")};
          w.hierarchy.gaussian_splats = {splat("s", "cloud")};
        }),
        with([](World& w) { w.hierarchy.cameras = {camera("l")}; }),
        with([](World& w) { w.hierarchy.gaussian_splats = {splat("s", "cloud")}; }),
        with([](World& w) { w.hierarchy.lights = {light("l")}; })},
       2},
      {"sensor kinds share one scope",
       {},
       {with([](World& w) { w.sensors.subtree = {subtree_sensor("s", "l")}; }),
        with([](World& w) { w.sensors.lidar = {lidar_sensor("s", "site")}; })},
       1},
      {"actuators after a failed check",
       {},
       {with([](World& w) { w.actuators = {make_actuator("m", actuator::JointTarget{"j"})}; }),
        with([](World& w) { w.actuators = {make_actuator("m", actuator::JointTarget{"j"})}; }), body_named("a")},
       1},
      {"a free body with base-link joints", {}, {body_named("a"), read<World>(R"({"hierarchy": {"bodies": [
          {"free": [null, 0, 0], "link": {"joints": [{}]}}]}})")}, 1},
      {"a geometry's inertial", {}, {body_named("a"), read<World>(R"({"hierarchy": {"bodies": [{"link": {"children": [
          {"geoms": [{"inertial": {"mass": 0, "pos": [0, 0, 0]}}]}]}}]}})")}, 1},
      {"a new mesh is checked, a kept one is not",
       {},
       {with([](World& w) { w.assets.meshes["m"] = mesh_file("m.obj"); }),
        with([&](World& w) { w.assets.meshes["m"] = mesh_buffer(broken); }),
        with([&](World& w) { w.assets.meshes["n"] = mesh_buffer(broken); })},
       2},
      {"two problems in one merge: the whole check's order decides",
       {},
       {body_named("a"),
        with([](World& w) {
          // This fragment repeats link `a` and also holds two actuators named `m`. Either problem
          // alone is enough to fail, so the message shows which one is looked for first.
          w.hierarchy.bodies = body_named("a").hierarchy.bodies;
          w.actuators = {make_actuator("m", actuator::JointTarget{"j"}), make_actuator("m", actuator::JointTarget{"j"})};
        })},
       1},
      {"a start that fails its check", body_named("a"), {body_named("a"), body_named("b")}, 0},
      {"a valid start", body_named("a", "g"), {body_named("b", "h")}, kNever},
  };
}

// `World::merge` serves as the reference: both sides start from equal copies and receive the same
// fragments in the same order.
TEST(WorldAccumulator, EveryMergeAgreesWithWorldMerge) {
  for (auto& sequence : sequences()) {
    World reference = sequence.start;
    WorldAccumulator accumulator(sequence.start);
    int failing = kNever;
    for (std::size_t i = 0; i < sequence.fragments.size(); ++i) {
      const auto checked = reference.merge(sequence.fragments[i]);
      // Records only the first failure and does not leave the loop, so later merges are compared
      // as well.
      if (!checked && failing == kNever) failing = static_cast<int>(i);
      EXPECT_EQ(message_of(accumulator.merge(sequence.fragments[i])), message_of(checked))
          << sequence.label << ", merge " << i;
    }
    // Agreement alone would also hold if both sides wrongly accepted a fragment; the expected
    // index rules that out.
    EXPECT_EQ(failing, sequence.failing) << sequence.label;
    // Compared after the last merge, so anything a failed merge leaves in one world must be in the
    // other too.
    EXPECT_EQ(serde::debug_text(accumulator.world()), serde::debug_text(reference)) << sequence.label;
  }
}

}  // namespace
