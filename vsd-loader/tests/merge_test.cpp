// Composing includes along a chain and merging one included model into the scene.

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include <velkora_scene_descriptor/serde/json.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "vsd_loader/reader.hpp"

namespace vsd_loader::reader {
namespace {

namespace vsd = velkora_scene_descriptor;
using vsdx::Include;

// Bad JSON is recorded as a test failure and an empty world returned, so the calling test runs on
// and may report further failures after this one.
vsd::World world(const std::string& json) {
  auto read = vsd::serde::from_json<vsd::World>(json);
  EXPECT_TRUE(read.has_value()) << read.error().message();
  return read.value_or(vsd::World{});
}

/// A model named `name` with one body "base" at 0, 0, 1 on a hinge "j", and a motor on it.
vsd::World arm(const std::string& name) {
  // The motor names its joint by text, and the keyframe holds one position for the one hinge.
  // Merging two of these models without renaming would therefore repeat the body, joint, geom and
  // actuator names.
  return world(R"({"name": ")" + name + R"(", "hierarchy": {"bodies": [{"link": {"name": "base",
      "local_translation": [0, 0, 1], "joints": [{"name": "j", "type_": "Revolute", "axis": [0, 0, 1]}],
      "geoms": [{"name": "g", "shape": "Sphere", "size": [0.1, 0, 0]}]}}]},
      "actuators": [{"name": "m", "actuator_type": "Motor", "target": {"Joint": "j"}, "gear": [1, 0, 0, 0, 0, 0]}],
      "keyframes": [{"name": "k", "dof_pos": [0.5]}]})");
}

// The angle is in radians.
Eigen::Quaternionf about_z(float angle) { return Eigen::Quaternionf(Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitZ())); }

// The four switches keep their defaults, which are off; tests that need them on set them
// afterwards.
Include named(const std::string& name, Eigen::Vector3f position = Eigen::Vector3f::Zero(),
              Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity()) {
  Include include;
  include.path = "/w/" + name + ".json";
  include.name = name;
  include.position = position;
  include.orientation = orientation;
  return include;
}

// The scene is called "model", a name that must show up just where the include brings none of its
// own.
TEST(IncludeAppend, NamesComposeAlongTheChain) {
  const vsd::World scene = arm("model");
  const Include root = Include::root("/w/top.json");
  // An unset root name, rather than an empty one, is what append turns into the empty prefix.
  EXPECT_EQ(root.name, std::nullopt);
  EXPECT_TRUE(root.use_visual && root.use_compile_options && root.use_simulate_option && root.use_statistics);

  const Include top = Include::append(root, named("arm"), scene);
  EXPECT_EQ(top.name, "/arm");
  EXPECT_EQ(top.path, "/w/arm.json");
  EXPECT_EQ(Include::append(top, named("hand"), scene).name, "/arm/hand");
  Include unnamed;
  unnamed.path = "/w/x.urdf";
  // With no name on the include the scene's name stands in, still below the parent's "/arm".
  EXPECT_EQ(Include::append(top, unnamed, scene).name, "/arm/model");
}

// The parent's turn has to act on the child's offset before the parent's position is added. Here
// the child's (1, 0, 0), turned by 90 degrees about z, becomes (0, 1, 0), and adding the parent's
// (1, 0, 0) gives (1, 1, 0). Without the turn the result would be (2, 0, 0).
TEST(IncludeAppend, PosesComposeParentFirst) {
  const float quarter = std::numbers::pi_v<float> / 2;
  const Include root = Include::root("/w/top.json");
  const Include top = Include::append(root, named("a", {1, 0, 0}, about_z(quarter)), vsd::World{});
  const Include inner = Include::append(top, named("b", {1, 0, 0}), vsd::World{});
  EXPECT_TRUE(inner.position.isApprox(Eigen::Vector3f(1, 1, 0), 1e-6f)) << inner.position.transpose();
  EXPECT_TRUE(inner.orientation.isApprox(about_z(quarter), 1e-6f));

  const Include turned = Include::append(top, named("c", {0, 0, 0}, about_z(quarter)), vsd::World{});
  // Two quarter turns make a half turn. isApprox compares coefficients, so q and -q would count as
  // different although they are the same rotation; both sides here have z near 1 and w near 0.
  EXPECT_TRUE(turned.orientation.isApprox(about_z(2 * quarter), 1e-6f));
}

// Root has the four switches on, so the outcome depends on the includes below it.
TEST(IncludeAppend, SwitchesAreOnOnlyWhenOnAllTheWayDown) {
  Include off = named("a");
  Include on = named("b");
  on.use_visual = on.use_compile_options = on.use_simulate_option = on.use_statistics = true;
  const Include root = Include::root("/w/top.json");
  const Include top_on = Include::append(root, on, vsd::World{});
  EXPECT_TRUE(top_on.use_visual && top_on.use_compile_options && top_on.use_simulate_option && top_on.use_statistics);
  // The include in the middle is off, and the one below stays off though its own switches and the
  // root's are on.
  const Include below_off = Include::append(Include::append(root, off, vsd::World{}), on, vsd::World{});
  EXPECT_FALSE(below_off.use_visual || below_off.use_compile_options || below_off.use_simulate_option ||
               below_off.use_statistics);
}

// The same model goes in twice under different include names. The suffixes keep the names apart,
// and a shift on one copy must not move the other's names or order: bodies and actuators stand in
// the order of the merges.
TEST(MergeVsd, TwoCopiesLiveSideBySide) {
  vsd::World target = world(R"({"name": "scene", "keyframes": [{"name": "own"}]})");
  const Include root = Include::root("/w/top.json");
  ASSERT_TRUE(merge_vsd(arm("model"), target, Include::append(root, named("a", {2, 0, 0}), vsd::World{})).has_value());
  ASSERT_TRUE(merge_vsd(arm("model"), target, Include::append(root, named("b"), vsd::World{})).has_value());
  ASSERT_EQ(target.hierarchy.bodies.size(), 2u);
  const auto& a = target.hierarchy.bodies[0].link;
  // One slash comes from the composed name "/a" and the other from the suffix that merge_vsd
  // builds.
  EXPECT_EQ(a.name, "base//a");
  EXPECT_EQ(a.joints.at(0).name, "j//a");
  // The base stands at (0, 0, 1) in its model, and the include's shift of 2 along x is added to
  // it.
  EXPECT_TRUE(a.local_translation.isApprox(Eigen::Vector3f(2, 0, 1)));
  EXPECT_EQ(target.hierarchy.bodies[1].link.name, "base//b");
  ASSERT_EQ(target.actuators.size(), 2u);
  EXPECT_EQ(target.actuators[0].name, "m//a");
  EXPECT_EQ(target.actuators[1].name, "m//b");
  // The scene keeps its own name and keyframes; the included ones are dropped.
  EXPECT_EQ(target.name, "scene");
  // Both copies carry a keyframe "k", so a count of one shows that neither came through.
  ASSERT_EQ(target.keyframes.size(), 1u);
  EXPECT_EQ(target.keyframes[0].name, "own");
}

// Neither include has a name, so both compose to "/model" and both motors become "m//model". The
// indices 0 and 1 in the message are the motor of the first copy and that of the second in the
// joined list.
TEST(MergeVsd, SameNameTwiceFailsTheMerge) {
  vsd::World target;
  const Include root = Include::root("/w/top.json");
  Include unnamed;
  unnamed.path = "/w/arm.json";
  const vsd::World model = arm("model");
  // The model is passed as a copy, since it is needed again for the second merge and for the
  // fallback name.
  ASSERT_TRUE(merge_vsd(model, target, Include::append(root, unnamed, model)).has_value());
  auto second = merge_vsd(model, target, Include::append(root, unnamed, model));
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message(), "Failed to merge vsd: Duplicate actuator name found: `m//model`, at indices 0 and 1");
}

// Each of the four sections follows its own switch, so the table mixes the switches to catch one
// that drives the wrong section.
TEST(MergeVsd, SwitchesReplaceTheScenesSections) {
  auto with_sections = [](float value) {
    vsd::World w;
    w.visual.fog_end = value;
    w.compile_options.shape_fit = vsd::others::ShapeFit::Aabb;
    w.simulate_option.timestep = value;
    w.statistic.extent = std::array{value, value, value};
    return w;
  };
  const Include root = Include::root("/w/top.json");
  const vsd::World defaults;
  const struct {
    bool visual, compile, simulate, statistics;
  } cases[] = {{false, false, false, false}, {true, false, false, false}, {false, true, true, true},
               {true, true, true, true}};
  // A fresh target per row keeps a section replaced in one row from showing up in the next.
  for (const auto& c : cases) {
    Include include = named("a");
    include.use_visual = c.visual;
    include.use_compile_options = c.compile;
    include.use_simulate_option = c.simulate;
    include.use_statistics = c.statistics;
    vsd::World target;
    ASSERT_TRUE(merge_vsd(with_sections(7), target, Include::append(root, include, vsd::World{})).has_value());
    // With the switch off the target must still equal an untouched World, not the child's 7.
    EXPECT_EQ(target.visual.fog_end, c.visual ? 7 : defaults.visual.fog_end);
    EXPECT_EQ(target.simulate_option.timestep, c.simulate ? 7 : defaults.simulate_option.timestep);
    EXPECT_EQ(target.compile_options.shape_fit, c.compile ? vsd::others::ShapeFit::Aabb : defaults.compile_options.shape_fit);
    // The extent is optional and unset by default, so an ignored section leaves nullopt.
    EXPECT_EQ(target.statistic.extent, c.statistics ? std::optional(std::array{7.0f, 7.0f, 7.0f}) : std::nullopt);
  }
  // Two includes with the switch on: the later one's section stays.
  Include on = named("a");
  on.use_visual = true;
  vsd::World target;
  ASSERT_TRUE(merge_vsd(with_sections(7), target, Include::append(root, on, vsd::World{})).has_value());
  on.name = "b";
  ASSERT_TRUE(merge_vsd(with_sections(9), target, Include::append(root, on, vsd::World{})).has_value());
  // The first merge had set 7; the second replaces the whole section rather than keeping the first
  // value.
  EXPECT_EQ(target.visual.fog_end, 9);
}

// append sets a name in every case, so the refusal is reached by passing an include that was not
// composed.
TEST(MergeVsd, IncludeWithoutNameIsRefused) {
  vsd::World target;
  Include unnamed;
  unnamed.path = "/w/arm.json";
  auto merged = merge_vsd(arm("model"), target, unnamed);
  ASSERT_FALSE(merged.has_value());
  EXPECT_EQ(merged.error().message(), "included vsd must have name");
  // The name is checked before anything else, so the target has gained nothing.
  EXPECT_TRUE(target.hierarchy.bodies.empty());
}

}  // namespace
}  // namespace vsd_loader::reader
