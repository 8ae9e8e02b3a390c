// Lights and Gaussian splats compiled into the model with their parent links.

#include <gtest/gtest.h>

#include "plugin_worlds.hpp"
#include "tarven_testing/fault_message.hpp"
#include "tarvensim/plugins/lights/compile_lights.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim/plugins/gaussian_splat/builder.hpp"
#include "tarvensim/plugins/gaussian_splat/model.hpp"
#include "tarvensim/plugins/lights/lights.hpp"

namespace {

using namespace plugin_worlds;
using tarvensim::plugins::gaussian_splat::builder::CompileGaussianSplats;
using tarvensim::plugins::gaussian_splat::model::GaussianSplatModel;
using tarvensim_hl::model::visual::Lights;
namespace visuals = vsd::visuals;
using vsd::gaussian_splat::GaussianSplat;

// Builds small scenes with lights and splats, compiles them, and reads the flattened lists back
// from the model's store. Each list entry pairs the element with an optional link index, which is
// empty for elements attached to the world itself. Splats also name a cloud in the scene's asset
// table, and that reference is checked before the compilation goes on. The last test runs the
// build steps by hand on a shared context, where breaking their order or repeating one faults
// instead of returning an error.
visuals::Light light(const std::string& name, visuals::TrackMode mode = visuals::TrackFixed{}) {
  visuals::Light l;
  l.name = name;
  l.position = Eigen::Vector3f(1, 2, 3);
  l.color = {0.5f, 0.25f, 1.0f};
  l.cast_shadows = false;
  l.mode = std::move(mode);
  return l;
}

// `asset` is the key of a cloud in the scene's table, not a file path. `name` may be empty, and
// error texts then show `<unnamed>`.
GaussianSplat splat(std::optional<std::string> name, const std::string& asset) {
  GaussianSplat s;
  s.name = std::move(name);
  s.asset = asset;
  s.position = Eigen::Vector3f(0.5f, 0, 0);
  s.opacity = 0.75f;
  s.group = 3;
  return s;
}

vsd::gaussian_splat::GaussianCloudSpec cloud(const std::string& path) {
  vsd::gaussian_splat::GaussianCloudSpec spec;
  spec.source.path = path;
  return spec;
}

/// Three links walked in the order a0, a1 (bodies a), then b0 (body b).
vsd::World three_links() {
  vsd::World world;
  // Each arm has a base link and one child link, and both get an index, so body b's base is link 2
  // and its child link 3.
  world.hierarchy.bodies = {arm("a", Eigen::Vector3f(0, 0, 1), {0.0f}), arm("b", Eigen::Vector3f(0, 2, 1), {0.0f})};
  return world;
}

TEST(Lights, SceneWithoutLightsHasAnEmptyModule) {
  const Model model = compiled(three_links());
  // The module is stored even when empty, so `get` needs no check for a scene without lights.
  ASSERT_TRUE(model.store().contains<Lights>());
  EXPECT_TRUE(model.store().get<Lights>().lights.empty());
}

TEST(Lights, WorldLightsComeFirstThenLinkLightsWithTheirLinkIndex) {
  vsd::World world = three_links();
  // Link order: a_base 0, a0 1, b_base 2, b0 3.
  world.hierarchy.bodies[1].link.children[0].lights = {light("on_b0", visuals::TrackTargetBody{"no such body"})};
  world.hierarchy.bodies[1].link.lights = {light("on_b_base")};
  // The lights are assigned child first and world last, yet they come out world first and then by
  // link index, so the walk sets the order and not the assignment.
  world.hierarchy.lights = {light("sun", visuals::TrackTrack{})};
  const Model model = compiled(std::move(world));
  const auto& lights = model.store().get<Lights>().lights;
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(lights[0].link, std::nullopt);
  EXPECT_EQ(lights[0].light, light("sun", visuals::TrackTrack{}));
  EXPECT_EQ(lights[1].link, std::optional<std::uint64_t>(2));
  EXPECT_EQ(lights[1].light.name, "on_b_base");
  EXPECT_EQ(lights[2].link, std::optional<std::uint64_t>(3));
  // The target name matches no body, and the light still compiles with its mode unchanged: the
  // name is not resolved here.
  EXPECT_EQ(lights[2].light, light("on_b0", visuals::TrackTargetBody{"no such body"}));
}

TEST(GaussianSplats, SceneWithoutSplatsKeepsTheCloudTable) {
  vsd::World world = three_links();
  // The table is carried over whole, whether or not a splat uses a cloud.
  world.assets.gaussian_clouds = {{"room", cloud("room.ply")}};
  const Model model = compiled(std::move(world));
  const auto& splats = model.store().get<GaussianSplatModel>();
  EXPECT_TRUE(splats.splats.empty());
  ASSERT_EQ(splats.clouds.size(), 1u);
  EXPECT_EQ(splats.clouds.at("room").source.path, "room.ply");
}

TEST(GaussianSplats, SplatsKeepTheirValuesAndParentLinks) {
  vsd::World world = three_links();
  world.assets.gaussian_clouds = {{"room", cloud("room.ply")}, {"cup", cloud("cup.gcloud")}};
  world.hierarchy.gaussian_splats = {splat("backdrop", "room")};
  // Two splats on one link keep their declared order and share both link index 1 and the cloud
  // "cup".
  world.hierarchy.bodies[0].link.children[0].gaussian_splats = {splat(std::nullopt, "cup"), splat("lid", "cup")};
  const Model model = compiled(std::move(world));
  const auto& entries = model.store().get<GaussianSplatModel>().splats;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].link, std::nullopt);
  EXPECT_EQ(entries[0].splat.name, "backdrop");
  EXPECT_EQ(entries[1].link, std::optional<std::uint64_t>(1));
  // A missing name stays missing in the model.
  EXPECT_EQ(entries[1].splat.name, std::nullopt);
  EXPECT_EQ(entries[2].link, std::optional<std::uint64_t>(1));
  EXPECT_EQ(entries[2].splat.asset, "cup");
  EXPECT_EQ(entries[2].splat.opacity, 0.75f);
  EXPECT_EQ(entries[2].splat.group, 3);
  EXPECT_EQ(entries[2].splat.position, Eigen::Vector3f(0.5f, 0, 0));
}

// World splats are visited before link splats, and the first bad one ends the check: with "w"
// naming "tree" and "l" naming "cup", only "tree" is reported. Names match by exact case, so
// "Room" does not find "room".
TEST(GaussianSplats, FirstUnknownCloudInVisitingOrderRefusesTheScene) {
  struct Case {
    const char* name;
    std::vector<std::string> clouds;
    std::vector<GaussianSplat> world_splats;
    std::vector<GaussianSplat> link_splats;
    std::string message;
  };
  const Case cases[] = {
      {"unnamed splat", {"room"}, {}, {splat(std::nullopt, "cup")},
       "Gaussian splat '<unnamed>' references unknown asset 'cup'."},
      {"world splat before link splat", {"room"}, {splat("w", "tree")}, {splat("l", "cup")},
       "Gaussian splat 'w' references unknown asset 'tree'."},
      {"no clouds at all", {}, {}, {splat("l", "room")}, "Gaussian splat 'l' references unknown asset 'room'."},
      {"later link splat", {"room"}, {splat("w", "room")}, {splat("ok", "room"), splat("bad", "Room")},
       "Gaussian splat 'bad' references unknown asset 'Room'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vsd::World world = three_links();
    for (const auto& name : c.clouds) world.assets.gaussian_clouds[name] = cloud(name + ".ply");
    world.hierarchy.gaussian_splats = c.world_splats;
    world.hierarchy.bodies[1].link.gaussian_splats = c.link_splats;
    // The check runs on its own first, because the `compile` call below moves the world away.
    auto checked = CompileGaussianSplats::validate_references(world.hierarchy, world.assets.gaussian_clouds);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), c.message);
    // The compilation refuses the scene with the same text, before reading any asset:
    // the height field below names a file that does not exist.
    vsd::hfield::HFieldSource missing;
    missing.source_type = vsd::hfield::HFieldPath{"/nonexistent-dir/ground.hfield", std::nullopt};
    world.assets.hfields.emplace("ground", missing);
    auto model = compile(std::move(world));
    ASSERT_FALSE(model);
    EXPECT_EQ(model.error().message(), c.message);
  }
}

TEST(VisualModules, BuildingAStepTwiceOrPastTheCheckFaults) {
  vsd::World world = three_links();
  world.assets.gaussian_clouds = {{"room", cloud("room.ply")}};
  world.hierarchy.gaussian_splats = {splat("w", "room")};
  Model model = Model::default_model();
  auto pipeline = tarvensim_hl::pipeline::PipelineBuilder::default_builder();
  // The steps store their results in the model given here, so a second build through the same
  // context meets the data of the first.
  tarvensim_hl::vsd2model::BuildContext context{model, pipeline, world};

  CompileGaussianSplats splats(world.assets.gaussian_clouds);
  ASSERT_TRUE(splats.build(context));
  EXPECT_EQ(fault_message([&] { (void)splats.build(context); }),
            "data already exists tarvensim::plugins::gaussian_splat::model::GaussianSplatModel");
  tarvensim::plugins::lights::CompileLights lights;
  ASSERT_TRUE(lights.build(context));
  EXPECT_EQ(fault_message([&] { (void)lights.build(context); }), "data already exists tarvensim_hl::model::visual::Lights");

  // A step holding no clouds meets a scene that was not checked first.
  Model fresh = Model::default_model();
  tarvensim_hl::vsd2model::BuildContext unchecked{fresh, pipeline, world};
  // References are looked up in the table passed to the constructor: `world.assets` still has
  // "room", but the step was given an empty table.
  EXPECT_EQ(fault_message([&] { (void)CompileGaussianSplats({}).build(unchecked); }),
            "Gaussian splat 'w' references unknown asset 'room'.");
  // The reference fails before anything is stored, so the model is left without a partial splat
  // module.
  EXPECT_FALSE(fresh.store().contains<GaussianSplatModel>());
}

}  // namespace
