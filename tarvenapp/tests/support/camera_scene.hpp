#pragma once

// A spawned scene for the camera commands: two worlds of a box model with three cameras
// each, the first and the last drawing into the window and the middle one into a
// 32 × 24 image; one UI node and the spawn's head light to follow the main camera.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ui/node.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarvenapp_test {

using namespace tarvenapp_testing;

inline constexpr const char* kThreeCameraMjcf = R"(<mujoco>
  <worldbody>
    <light name="sun" directional="true" pos="0 0 5" dir="0 0 -1"/>
    <camera name="front" pos="0 -3 1"/>
    <camera name="sensor" pos="0 -2 1"/>
    <camera name="side" pos="3 0 1"/>
    <body name="box" pos="0 0 1">
      <joint type="hinge" axis="0 1 0"/>
      <geom type="box" size="0.1 0.1 0.1"/>
    </body>
  </worldbody>
</mujoco>)";

/// Camera 1 of the model draws into this image.
inline constexpr std::uint32_t kSensorWidth = 32, kSensorHeight = 24;

inline tarvensim_core::model::Model three_camera_model() {
  tarvensim_core::model::Model model = take(
      tarvensim::loader::SceneLoaderFromBuf{std::nullopt, kThreeCameraMjcf, tarvensim::loader::SceneFormat::Mjcf}.try_load());
  if (auto* cameras = tarvensim::plugins::camera::cameras_mut(model))
    cameras->cameras.at(1).render_target = tarvensim::plugins::camera::image_render_target({kSensorWidth, kSensorHeight});
  else
    ADD_FAILURE() << "the model has no cameras";
  return model;
}

struct CameraSceneApp : SpawnApp {
  explicit CameraSceneApp(std::size_t worlds = 2) {
    // The switch away from the system camera sets its render mode.
    app.init_resource<render_toolkit::render_utils::CameraRenderModeStatus>();
    tarvenapp::io::vsd::SceneLoadingSettings settings;
    settings.instances.assign(worlds, {});
    spawn(three_camera_model(), std::move(settings));
    ui_node = world().spawn(app_framework::ui::Node{}, app_framework::ui::UiTargetCamera{system_camera()});
    errors->clear();
  }

  /// Camera `i` of world `w`.
  app_framework::ecs::Entity camera(std::size_t w, std::size_t i) {
    return tarvenapp::render::MainCameraIndex{w, i}.get_entity(world().resource<tarvenapp::render::RenderWorld>().scenes,
                                                               world());
  }
  app_framework::ecs::Entity system_camera() { return *tarvenapp::world_ext::WorldHelper(world()).get_system_camera_entity(); }

  /// Applies `command` as the command queue does, its error going to `errors`.
  template <class Command>
  void apply(Command command) {
    app_framework::ecs::CommandQueue queue;
    app_framework::ecs::Commands(world(), queue).queue(std::move(command));
    queue.apply(world());
  }

  app_framework::ecs::Entity ui_node;
};

}  // namespace tarvenapp_test
