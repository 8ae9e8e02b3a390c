#pragma once

// The scene cameras of one world: one entity per camera record of the model, child of
// the world's root, drawn on the world's render layers. Image cameras start active,
// window cameras inactive (a viewport or the main-camera switch shows them). Their pose
// comes from the simulation's visual synchronisation.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/image/image.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvenapp/visual/camera/share_camera_setting.hpp"

namespace tarvenapp::visual::camera {

/// The world a set of cameras belongs to: its index among `count` worlds.
struct WorldSlot {
  std::size_t index = 0;
  std::size_t count = 1;
};

/// The resolution a batched camera renders when its record has none.
inline constexpr std::size_t kDefaultBatchResolution = 64;

/// One entity per `Camera` of `camera_model`, in model order. A camera without a name
/// is "Unnamed {i}"; `window` is the window that window cameras draw into.
std::vector<app_framework::ecs::Entity> spawn_cameras(app_framework::ecs::Commands& commands,
                                                      const tarvensim::plugins::camera::CameraModel& camera_model,
                                                      app_framework::asset::Assets<app_framework::image::Image>& images,
                                                      std::optional<app_framework::ecs::Entity> window,
                                                      ShareCameraSetting settings, app_framework::ecs::Entity parent,
                                                      WorldSlot world);

}  // namespace tarvenapp::visual::camera
