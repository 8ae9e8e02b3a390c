// Geometry-group visibility on the client, and the service halves of group and scene
// visibility on a plain world.

#include <gtest/gtest.h>

#include "render_toolkit/visual/visual_config.hpp"
#include "support/fault_of.hpp"
#include "support/service_script.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/render/change_scene_state_cmd.hpp"
#include "tarven_render/render/display_group_state.hpp"
#include "tarven_render/render/set_geom_group_vis.hpp"
#include "tarvenapp/render/render_world.hpp"

namespace tarven_render::render {
namespace {

namespace af = app_framework;

// The steps run on one client and build on each other, so their order matters. A repeated value
// must leave both the mask and the queue as they were.
TEST(GroupVisibility, ChangesOfTheMaskAreQueuedAndRepeatsAreNot) {
  auto app = client::RenderApp::start(
      test::headless_options(), [](client::ServiceChannels channels, options::AppOptions) { test::serve_until_exit(channels); });
  struct Step {
    std::uint32_t group;
    bool visible;
    std::uint32_t mask;
    std::size_t queued;
  };
  // The mask starts at 7, bits 0 to 2 set. Hiding group 1 clears bit 1 and leaves 5; showing group
  // 35 adds 8 and gives 13.
  const Step steps[] = {
      {1, true, 7, 0},   // already shown on a new client
      {1, false, 5, 1},  //
      {1, false, 5, 1},  // no change, nothing more queued
      {35, true, 13, 2}, // group 35 is bit 3
  };
  for (const Step& step : steps) {
    EXPECT_EQ(app->set_group_visibility(step.group, step.visible), step.mask) << step.group << " " << step.visible;
    EXPECT_EQ(app->states().require<DisplayGroupState>().mask, step.mask);
    // No sync runs in this loop, so the length is a running total of the commands queued since the
    // start.
    EXPECT_EQ(app->states().require<command::CommandQueue>().len(), step.queued);
  }
}

TEST(GroupVisibility, TheServiceWritesTheMaskIntoTheShellsVisualConfig) {
  af::ecs::World world;
  // This apply has to come before the resource is created, since it checks the fault raised when
  // the config is missing.
  EXPECT_EQ(testing::fault_of([&] { SetGeomGroupVis(5).apply(world); }), "VisualConfig not found");
  world.init_resource<render_toolkit::visual::VisualConfig>();
  SetGeomGroupVis(5).apply(world);
  EXPECT_EQ(world.resource<render_toolkit::visual::VisualConfig>().group_mask, 5u);
}

TEST(SceneVisibility, ScenesThatNoLongerExistAreSkipped) {
  af::ecs::World world;
  const af::ecs::Entity gone = world.spawn(af::transform::Visibility{});
  const af::ecs::Entity kept = world.spawn(af::transform::Visibility{});
  // The dead entity is listed first, so an apply that stopped at it would leave the second scene
  // visible and fail the last check.
  world.insert_resource(tarvenapp::render::RenderWorld{std::nullopt, {gone, kept}});
  ASSERT_TRUE(world.despawn(gone));
  ChangeSceneStateCmd(ChangeSceneStateCmd::All{false}).apply(world);
  EXPECT_FALSE(world.is_alive(gone));
  EXPECT_EQ(world.get<af::transform::Visibility>(kept)->mode, af::transform::Visibility::Mode::Hidden);
}

}  // namespace
}  // namespace tarven_render::render
