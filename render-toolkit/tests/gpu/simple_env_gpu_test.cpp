/*
 * Checks when the environment maps of one plain colour are drawn: not while disabled, once after
 * each change, and also in an app without a 3-D camera. Two probe systems placed around
 * "simple_env_pass" compare the modified flag before and after it and count a redraw when the pass
 * cleared it. Tests change the config or call `mark_modified`, update until the count is reached,
 * and then read the map texels or the render world's resources. The last test checks that a view
 * gets no lighting groups while one of its maps waits to be drawn.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "support/cube_gpu.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace render_toolkit_test {
namespace {

using app_framework_testing::GpuTest;
using namespace app_framework;
using namespace render_toolkit::simple_env;
using app_framework_testing::add_pbr_plugins;
using app_framework_testing::spawn_camera_3d;

/// Redraws seen: frames whose pass found the flag set and left it clear.
struct Redraws {
  // Runs on from the start of a test, so later checks ask for 2, 3 and 4 rather than for one more.
  int count = 0;
  bool flag_before = false;
};

class SimpleEnvGpu : public GpuTest {
protected:
  /// The app, with a 3-D camera when `camera` (whose view the environment lights).
  app::App& make(bool camera = true) {
    app::App& app = make_app();
    app.add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{});
    add_pbr_plugins(app);
    app.add_plugins(SimpleEnvPlugin{});
    app.finish();
    app::SubApp& render = render::render_app(app);
    render.world().insert_resource(Redraws{});
    app::Schedule& frame = render.schedule(render::Render);
    const std::string in_render(render::RenderSet::Render);
    // The flag has to be sampled before the pass, since a pass that draws clears it and leaves
    // nothing to compare with afterwards.
    frame.add_systems(app::system("before_simple_env_pass", [](ecs::World& w) {
                        w.resource<Redraws>().flag_before = w.resource<SimpleEnvModified>().flag.load();
                      }).in_set(in_render).before("simple_env_pass"));
    frame.add_systems(app::system("after_simple_env_pass", [](ecs::World& w) {
                        Redraws& r = w.resource<Redraws>();
                        // Both halves are needed: a flag that was already clear means there was
                        // nothing to draw, and one still set means that the pass skipped its work.
                        if (r.flag_before && !w.resource<SimpleEnvModified>().flag.load()) ++r.count;
                      }).in_set(in_render).after("simple_env_pass"));
    // Without a camera `camera_` keeps its default value, so `view` may only be called after
    // `make(true)`.
    if (camera) camera_ = spawn_camera_3d(app, {0, 0, 4}, Eigen::Vector3f::Zero()).entity;
    return app;
  }
  /// The camera's view in the render world.
  ecs::Entity view(app::App& app) { return app.world().get<render::RenderEntity>(camera_)->id; }
  // The ids of maps that were asked for but not drawn yet. It is a reference into the render
  // world, so a test can put an id back by hand.
  pbr::UnfilledEnvironmentMaps& unfilled(app::App& app) {
    return render_world(app).resource<pbr::UnfilledEnvironmentMaps>();
  }
  /// The config for a change that systems see.
  ecs::Mut<SimpleEnvConfig> config(app::App& app) { return *app.world().get_resource_mut<SimpleEnvConfig>(); }
  ecs::World& render_world(app::App& app) { return render::render_app(app).world(); }
  int redraws(app::App& app) { return render_world(app).resource<Redraws>().count; }
  /// Updates until `n` redraws were seen.
  bool until_redraws(app::App& app, int n) {
    // Stops at `n` or more, so it can't show that there was no extra redraw; tests that need this
    // update a few more frames and compare the count exactly.
    return app_framework_testing::update_until(app, [&] { return redraws(app) >= n; });
  }
  /// Every texel of both maps is `color`.
  ::testing::AssertionResult maps_hold(app::App& app, const Texel& color) {
    const SimpleEnvResources& maps = app.world().resource<SimpleEnvResources>();
    const auto& gpu = render_world(app).resource<render::RenderAssets<render::GpuImage>>();
    // One level of the diffuse map and five of the specular one, six faces each, so 36 images are
    // read. The first texel off by more than 1e-3 ends the check and names its level and face. The
    // textures must already exist on the GPU, so call this after a redraw.
    for (const auto& [image, mips] : {std::pair{maps.diffuse, 1u}, std::pair{maps.specular, 5u}})
      for (std::uint32_t mip = 0; mip < mips; ++mip)
        for (std::uint32_t face = 0; face < 6; ++face)
          for (const Texel& t : read_texels(device_of(app), gpu.get(image.id())->texture, mip, face))
            if (auto near = near_texel(t, color, 1e-3f); !near) return near << " at mip " << mip << " face " << face;
    return ::testing::AssertionSuccess();
  }

private:
  ecs::Entity camera_;
};

TEST_F(SimpleEnvGpu, DisabledNothingIsMadeOrDrawnAndTheFlagWaits) {
  app::App& app = make();
  // A default config is the disabled case; the tests that want maps pass true as the third value.
  app.world().insert_resource(SimpleEnvConfig{});
  for (int i = 0; i < 5; ++i) app.update();
  EXPECT_EQ(redraws(app), 0);
  EXPECT_FALSE(render_world(app).contains_resource<SimpleEnvUniformBuffer>());
  EXPECT_FALSE(render_world(app).contains_resource<SimpleEnvBindGroup>());
  // With no pass clearing it the flag stays set, so the pending draw is not lost while the
  // environment is off.
  EXPECT_TRUE(render_world(app).resource<SimpleEnvModified>().flag.load()) << "set by the first extraction";
}

TEST_F(SimpleEnvGpu, TheMapsHoldTheColourAndAreRedrawnOnceAfterEachChange) {
  app::App& app = make();
  app.world().insert_resource(SimpleEnvConfig{{0.2f, 0.4f, 0.6f, 1.0f}, 1000.0f, true});
  ASSERT_TRUE(until_redraws(app, 1));
  EXPECT_TRUE(maps_hold(app, {0.2f, 0.4f, 0.6f, 1.0f}));
  // Kept to tell later whether a change reused these two or replaced them.
  const auto buffer = render_world(app).resource<SimpleEnvUniformBuffer>().buffer;
  const auto group = render_world(app).resource<SimpleEnvBindGroup>().group;
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(redraws(app), 1) << "no change, no redraw";

  // The write goes through the change-tracked access of `config`, which is what makes systems
  // notice it. An intensity change redraws once but keeps the uniform buffer and bind group.
  config(app)->intensity = 1500.0f;
  app.update();
  ASSERT_TRUE(until_redraws(app, 2));
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(redraws(app), 2) << "one redraw for an intensity change";
  EXPECT_EQ(render_world(app).resource<SimpleEnvUniformBuffer>().buffer, buffer) << "the same uniform buffer";
  EXPECT_EQ(render_world(app).resource<SimpleEnvBindGroup>().group, group);

  // Only the colour needs new uniform data, so this change, unlike the one before, replaces both
  // the buffer and the group.
  config(app)->color = {1.0f, 0.5f, 0.25f, 1.0f};
  ASSERT_TRUE(until_redraws(app, 3));
  EXPECT_NE(render_world(app).resource<SimpleEnvUniformBuffer>().buffer, buffer) << "a new buffer for a new colour";
  EXPECT_NE(render_world(app).resource<SimpleEnvBindGroup>().group, group);
  EXPECT_TRUE(maps_hold(app, {1.0f, 0.5f, 0.25f, 1.0f}));

  // The config is untouched here, so the flag alone has to be enough to bring about a redraw. It
  // is set from the main world and seen by the pass in the render world.
  app.world().resource<SimpleEnvModified>().mark_modified();
  ASSERT_TRUE(until_redraws(app, 4)) << "mark_modified redraws";
}


TEST_F(SimpleEnvGpu, TheMapsAreDrawnInAnAppWhoseCamerasRunNoCore3d) {
  // A batched camera runs another schedule than Core3d; the maps light it all the same.
  app::App& app = make(false);
  app.world().insert_resource(SimpleEnvConfig{{0.2f, 0.4f, 0.6f, 1.0f}, 1000.0f, true});
  // The redraw counter works without a camera, because both probes sit in the Render schedule and
  // not in one run per view.
  ASSERT_TRUE(until_redraws(app, 1));
  EXPECT_TRUE(maps_hold(app, {0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_TRUE(unfilled(app).ids.empty()) << "drawn, the maps light their views";
}

TEST_F(SimpleEnvGpu, AViewLitByMapsStillToBeDrawnHasNoLightingGroupsUntilTheyAre) {
  app::App& app = make();
  app.world().insert_resource(SimpleEnvConfig{{0.2f, 0.4f, 0.6f, 1.0f}, 1000.0f, true});
  ASSERT_TRUE(until_redraws(app, 1));
  // One frame more, so that the view is prepared once with the maps already drawn.
  app.update();
  ASSERT_TRUE(pbr::mesh_view_groups(render_world(app), view(app))) << "lit by drawn maps";

  // The specular map asked for again: until the pass has drawn it the view waits.
  const SimpleEnvResources& maps = app.world().resource<SimpleEnvResources>();
  // No change is flagged, so the next update does not draw and the id stays in the set. The view
  // therefore has to lose the groups it had a frame ago.
  unfilled(app).add(maps.specular.id());
  app.update();
  EXPECT_FALSE(pbr::mesh_view_groups(render_world(app), view(app)));
  // Now the pass runs again, and drawing takes the id out of the set; the groups return in the
  // update after that.
  app.world().resource<SimpleEnvModified>().mark_modified();
  ASSERT_TRUE(until_redraws(app, 2));
  EXPECT_FALSE(unfilled(app).contains(maps.specular.id()));
  app.update();
  EXPECT_TRUE(pbr::mesh_view_groups(render_world(app), view(app)));
}

}  // namespace
}  // namespace render_toolkit_test
