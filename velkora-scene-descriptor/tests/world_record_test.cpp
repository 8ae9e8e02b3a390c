// The World root record and its companion records read from JSON.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace {

using namespace velkora_scene_descriptor;
using read_support::error_of;
using read_support::expect_errors;
using read_support::read;

// Shared by the reader tests and the plain `World{}` check, so the defaults of both are held to
// the same values. A changed default has to be changed here too.
void expect_default_world(const World& world) {
  EXPECT_EQ(world.name, "");
  EXPECT_TRUE(world.assets.meshes.empty());
  EXPECT_FALSE(world.assets.skybox);
  EXPECT_TRUE(world.hierarchy.bodies.empty());
  EXPECT_TRUE(world.actuators.empty());
  EXPECT_TRUE(world.equality_constraint_set.connects.empty());
  EXPECT_TRUE(world.collision_ignores.link_pairs.empty());
  EXPECT_EQ(world.simulate_option.timestep, 0.01f);
  EXPECT_FALSE(world.free_camera.orthographic);
  EXPECT_EQ(world.free_camera.fovy, 45.0f);
  EXPECT_EQ(world.free_camera.azimuth, 90.0f);
  EXPECT_EQ(world.free_camera.elevation, -45.0f);
  EXPECT_TRUE(world.sensors.lidar.empty());
  EXPECT_TRUE(world.tendon_set.joint_tendons.empty());
  EXPECT_FALSE(world.statistic.extent);
  EXPECT_FALSE(world.statistic.center);
  EXPECT_TRUE(world.keyframes.empty());
  EXPECT_TRUE(world.extension.plugins.empty());
  EXPECT_EQ(world.compile_options.shape_fit, others::ShapeFit::InertiaBox);
  EXPECT_FALSE(world.source_path);
}

TEST(WorldRecord, EmptyFormsAndUnknownKeysGiveTheDefault) {
  // Unknown keys are skipped along with whatever they hold, nested arrays and objects included.
  // Keys are case-sensitive, so "Name" counts as unknown, and a misspelled key leaves its field at
  // the default without an error.
  for (const char* document : {"{}", "[]", R"({"source_path": "/a/b.json", "simulate_optoin": {"x": 1}})",
                               R"({"Name": "x", "links": [1, {"a": null}]})"}) {
    // The expectations sit in a shared helper, so a failure there would not otherwise say which
    // document caused it.
    SCOPED_TRACE(document);
    expect_default_world(read<World>(document));
  }
  expect_default_world(World{});
}

// World's array form may stop early: after `["scene"]` the remaining fields take their defaults.
// Some companion records below are stricter about their length.
TEST(WorldRecord, NameAloneInEitherForm) {
  EXPECT_EQ(read<World>(R"({"name": "arm"})").name, "arm");
  const World named = read<World>(R"(["scene"])");
  EXPECT_EQ(named.name, "scene");
  EXPECT_TRUE(named.hierarchy.bodies.empty());
}

// In the array form position alone decides the field: the hierarchy is third and the collision
// ignores sixth. Reordering World's fields would therefore change what existing array documents
// mean.
TEST(WorldRecord, FieldsReadInDeclarationOrderOfTheArrayForm) {
  const World world = read<World>(R"(["w", {}, {"bodies": [{}]}, [], {"connects": [], "welds": [], "joints": []},
      {"link_pairs": [["a", "b"]]}])");
  EXPECT_EQ(world.name, "w");
  EXPECT_EQ(world.hierarchy.bodies.size(), 1u);
  ASSERT_EQ(world.collision_ignores.link_pairs.size(), 1u);
  EXPECT_EQ(world.collision_ignores.link_pairs[0][1], "b");
}

// A record left out of a World falls back to its default, but one that is written must hold its
// own required fields: `{}` is a valid World, while `{"collision_ignores": {}}` lacks
// `link_pairs`.
TEST(WorldRecord, Errors) {
  // The column tells how far the reader had got. For `{"visual": null}` it is 15, the last letter
  // of null. A missing field is known once its object closes, so `{"collision_ignores": {}}`
  // reports 24, the inner closing brace. A map in place of a sequence is refused at its opening
  // brace, column 15 for keyframes.
  expect_errors<World>({
      {R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 21"},
      {"null", "invalid type: null, expected struct World at line 1 column 4"},
      {"5", "invalid type: integer `5`, expected struct World at line 1 column 1"},
      {R"({"name": null})", "invalid type: null, expected a string at line 1 column 13"},
      {R"({"visual": null})", "invalid type: null, expected struct Visual at line 1 column 15"},
      {R"({"keyframes": {}})", "invalid type: map, expected a sequence at line 1 column 15"},
      {R"({"collision_ignores": {}})", "missing field `link_pairs` at line 1 column 24"},
      {R"({"extension": {}})", "missing field `plugins` at line 1 column 16"},
      {R"({"simulate_option": {}})", "missing field `timestep` at line 1 column 22"},
      {R"({"tendon_set": {}})", "missing field `joint_tendons` at line 1 column 17"},
      {R"({"equality_constraint_set": {"welds": []}})", "missing field `connects` at line 1 column 41"},
  });
}

// The change is made two levels down, in a vector inside a vector element, so a copy that shared
// nested storage would show up as 2 in the original.
TEST(WorldRecord, CopiesAreIndependent) {
  World original = read<World>(R"({"keyframes": [{"name": "home", "dof_pos": [1]}]})");
  original.source_path = "/scenes/a.json";
  World copy = original;
  copy.keyframes[0].dof_pos[0] = 2.0f;
  copy.source_path = "/scenes/b.json";
  EXPECT_EQ(original.keyframes[0].dof_pos[0], 1.0f);
  EXPECT_EQ(*original.source_path, "/scenes/a.json");
}

// The full namespace path is compared as text, so moving or renaming World fails here.
TEST(WorldRecord, TypePath) {
  EXPECT_EQ(tarven_utils::type_name<World>(), "velkora_scene_descriptor::World");
}

TEST(CompanionRecords, CompileOptionsAndShapeFit) {
  EXPECT_EQ(read<others::CompileOptions>("{}").shape_fit, others::ShapeFit::InertiaBox);
  EXPECT_EQ(read<others::CompileOptions>("[]").shape_fit, others::ShapeFit::InertiaBox);
  EXPECT_EQ(read<others::CompileOptions>(R"({"shape_fit": "Aabb"})").shape_fit, others::ShapeFit::Aabb);
  // A variant can also be written as an object with the variant's name as its one key and null as
  // the value.
  EXPECT_EQ(read<others::CompileOptions>(R"({"shape_fit": {"Aabb": null}})").shape_fit, others::ShapeFit::Aabb);
  // Variant names are matched case-sensitively. In `["Aabb", 1]` the surplus element is refused
  // where it starts, at column 10.
  expect_errors<others::CompileOptions>({
      {R"({"shape_fit": "aabb"})", "unknown variant `aabb`, expected `Aabb` or `InertiaBox` at line 1 column 20"},
      {R"({"shape_fit": "Box"})", "unknown variant `Box`, expected `Aabb` or `InertiaBox` at line 1 column 19"},
      {R"(["Aabb", 1])", "trailing characters at line 1 column 10"},
  });
}

// The two forms differ in strictness: object keys may be missing, while the array form needs both
// elements, with null for an absent one. Hence `{}` and `[null, null]` are read and `[]` is
// refused.
TEST(CompanionRecords, SceneStatistic) {
  const auto empty = read<others::SceneStatistic>("{}");
  EXPECT_FALSE(empty.extent);
  EXPECT_FALSE(empty.center);
  const auto extent = read<others::SceneStatistic>(R"({"extent": [1, 2, 3]})");
  EXPECT_EQ(extent.extent, (std::array<float, 3>{1, 2, 3}));
  EXPECT_FALSE(extent.center);
  EXPECT_FALSE(read<others::SceneStatistic>("[null, null]").extent);
  // A short array is noticed at its closing bracket, column 17 for `[1, 2]`, and a long one at its
  // first surplus element, column 22 for the 4.
  expect_errors<others::SceneStatistic>({
      {R"({"extent": [1, 2]})", "invalid length 2, expected an array of length 3 at line 1 column 17"},
      {R"({"extent": [1, 2, 3, 4]})", "trailing characters at line 1 column 22"},
      {R"({"extent": true})", "invalid type: boolean `true`, expected an array of length 3 at line 1 column 15"},
      {"[]", "invalid length 0, expected struct SceneStatistic with 2 elements at line 1 column 2"},
  });
}

// `link_pairs` has no default: an empty list is accepted, a missing one is not.
TEST(CompanionRecords, CollisionIgnores) {
  EXPECT_TRUE(read<collision::CollisionIgnores>(R"({"link_pairs": []})").link_pairs.empty());
  // The three brackets are, from the outside in, the record in its array form, its `link_pairs`
  // list and one pair.
  const auto pairs = read<collision::CollisionIgnores>(R"([[["upper", "lower"]]])");
  ASSERT_EQ(pairs.link_pairs.size(), 1u);
  EXPECT_EQ(pairs.link_pairs[0][0], "upper");
  // A pair holds exactly two names; one name fails at the pair's closing bracket, and a third at
  // its opening quote.
  expect_errors<collision::CollisionIgnores>({
      {"{}", "missing field `link_pairs` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct CollisionIgnores with 1 element at line 1 column 2"},
      {R"({"link_pairs": [["a"]]})", "invalid length 1, expected an array of length 2 at line 1 column 21"},
      {R"({"link_pairs": [["a", "b", "c"]]})", "trailing characters at line 1 column 28"},
  });
}

// Name and time stay unset when left out, whereas the number lists become empty, so an omitted
// list cannot be told from an empty one.
TEST(CompanionRecords, Keyframe) {
  const auto positions = read<keyframe::Keyframe>(R"({"dof_pos": [1, 2.5, -3]})");
  EXPECT_FALSE(positions.name);
  EXPECT_FALSE(positions.time);
  EXPECT_EQ(positions.dof_pos, (std::vector<float>{1.0f, 2.5f, -3.0f}));
  EXPECT_TRUE(positions.dof_vel.empty());
  EXPECT_TRUE(positions.ctrl.empty());
  const auto timed = read<keyframe::Keyframe>(R"({"time": 1})");
  EXPECT_EQ(timed.time, 1.0f);
  // The array form needs the name and time slots, with null for no time, but may leave off the
  // lists after them. So two elements pass and `["k"]` fails, although the message speaks of 5
  // elements.
  const auto pair = read<keyframe::Keyframe>(R"(["home", null])");
  EXPECT_EQ(pair.name, "home");
  EXPECT_FALSE(pair.time);
  // Null stands for an absent time, but a list does not take it: `dof_pos` must be a sequence or
  // be left out.
  expect_errors<keyframe::Keyframe>({
      {R"(["k"])", "invalid length 1, expected struct Keyframe with 5 elements at line 1 column 5"},
      {"[]", "invalid length 0, expected struct Keyframe with 5 elements at line 1 column 2"},
      {R"({"dof_pos": null})", "invalid type: null, expected a sequence at line 1 column 16"},
  });
}

TEST(CompanionRecords, Extension) {
  EXPECT_TRUE(read<extension::Extension>(R"({"plugins": {}})").plugins.empty());
  // "k" occurs twice on purpose. In this free-form map the later value wins, giving "2", whereas a
  // repeated field of a record such as World is an error.
  const auto ext = read<extension::Extension>(
      R"({"plugins": {"p": {"name": "p", "instances": [{"name": "i", "config": {"k": "1", "k": "2"}}]},
                      "q": {"name": "q", "instances": []}}})");
  // The sizes are asserted before the lookups, so a short result ends the test instead of indexing
  // past the end.
  ASSERT_EQ(ext.plugins.size(), 2u);
  ASSERT_EQ(ext.plugins.at("p").instances.size(), 1u);
  EXPECT_EQ(ext.plugins.at("p").instances[0].config.at("k"), "2");
  EXPECT_TRUE(ext.plugins.at("q").instances.empty());
  // Requirements hold at each level shown: a plugin needs both name and instances, even if the
  // list is empty, and config values must be strings, so the number 5 is refused, not converted.
  expect_errors<extension::Extension>({
      {"{}", "missing field `plugins` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Extension with 1 element at line 1 column 2"},
      {R"({"plugins": {"p": {}}})", "missing field `name` at line 1 column 20"},
      {R"({"plugins": {"p": {"name": "p"}}})", "missing field `instances` at line 1 column 31"},
      {R"({"plugins": {"p": {"name": "p", "instances": [{"name": "i", "config": {"k": 5}}]}}})",
       "invalid type: integer `5`, expected a string at line 1 column 78"},
  });
}

}  // namespace
