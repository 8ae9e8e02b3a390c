// Scene visibility on the real render service, headless on lavapipe.

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/visibility.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "support/models.hpp"
#include "support/service_probe.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarvenapp/render/render_world.hpp"

namespace tarven_render::client {
namespace {

namespace af = app_framework;
using Mode = af::transform::Visibility::Mode;

constexpr const char* kBall = R"(<mujoco>
  <worldbody>
    <body name="ball" pos="0 0 1"><freejoint/><geom type="sphere" size="0.1"/></body>
  </worldbody>
</mujoco>)";

// Reads the mode set on each scene's own entity, in scene order, not the visibility that results
// from its parents.
std::vector<Mode> scene_modes(af::ecs::World& world) {
  std::vector<Mode> modes;
  for (const af::ecs::Entity scene : world.resource<tarvenapp::render::RenderWorld>().scenes)
    modes.push_back(world.get<af::transform::Visibility>(scene)->mode);
  return modes;
}

TEST(SceneVisibilityWithTheService, CallsApplyInCallOrderAndIndicesPastTheScenesAreIgnored) {
  auto app = RenderApp::start(test::headless_options());
  ASSERT_TRUE(app->launch({std::nullopt, test::model_from_mjcf(kBall), 2, {}}));

  // Only index 0 names one of the two scenes; 5 is dropped without spoiling the rest of the call.
  // Scene 1 is left alone and keeps Inherited.
  app->set_batch_scenes({0, 5}, false);
  EXPECT_EQ(test::ask_service<std::vector<Mode>>(*app, scene_modes), (std::vector<Mode>{Mode::Hidden, Mode::Inherited}));

  // Both calls are made before the probe's sync, so they reach the service together and their
  // order decides: hide all, then show scene 1. The other way round both scenes would end up
  // hidden. Showing a scene sets Visible, not the Inherited it started with.
  app->set_all_scenes(false);
  app->set_batch_scenes({1}, true);
  EXPECT_EQ(test::ask_service<std::vector<Mode>>(*app, scene_modes), (std::vector<Mode>{Mode::Hidden, Mode::Visible}));
}

TEST(GroupVisibilityWithTheService, HidingAGroupTakesItOffTheSystemCamerasLayers) {
  auto app = RenderApp::start(test::headless_options());
  ASSERT_TRUE(app->launch({std::nullopt, test::model_from_mjcf(kBall), 2, {}}));
  // The call returns the new mask: 5 is binary 101, so groups 0 and 2 stay shown and bit 1 is
  // cleared.
  ASSERT_EQ(app->set_group_visibility(1, false), 5u);
  const auto shown = [](af::ecs::World& world) {
    const auto cameras =
        af::ecs::query<af::ecs::Ref<af::render::RenderLayers>, af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(
            world)
            .items();
    // The size is compared first, so front() is never called on an empty list. The expected layers
    // come from the toolkit's own function, given the two groups still shown.
    const bool layers = cameras.size() == 1 && *std::get<0>(cameras.front()) ==
                                                   render_toolkit::render_layers_utils::calculate_system_camera_render_layers(
                                                       std::vector<std::size_t>{0, 2}, 2, 8);
    return std::pair(world.resource<render_toolkit::visual::VisualConfig>().group_mask, layers);
  };
  using Shown = std::pair<std::uint32_t, bool>;
  // One probe reads the mask and the layers together, so both belong to the same frame.
  EXPECT_EQ(test::ask_service<Shown>(*app, shown), Shown(5u, true));
}

}  // namespace
}  // namespace tarven_render::client
