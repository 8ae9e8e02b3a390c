/*
 * Spawns one camera entity for each camera record of a model, all of them children of the given
 * parent entity. Each record is resolved to a render target first, and whether that target is a
 * window or an image then decides if the camera starts active and which components it gets. Colour
 * and depth-only records take different component sets, while the environment light and the screen
 * space effects come from the shared settings.
 */
#include "tarvenapp/visual/camera/spawn_cameras.hpp"

#include <array>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"
#include "app_framework/transform/visibility.hpp"
#include "batch_render/types.hpp"
#include "camera_components.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/visual/camera/camera_projection.hpp"
#include "tarvenapp/visual/camera/render_target.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;
namespace rt_camera = render_toolkit::spawn::camera;
using tarvensim::plugins::camera::Camera;

namespace {

constexpr std::array<std::size_t, 3> kBaseLayers{0, 1, 2};
constexpr std::size_t kLayersPerWorld = 8;

/// The size a batched camera renders: the record's resolution, else 64 × 64.
std::array<std::size_t, 2> batch_size(const Camera& record) {
  if (!record.has_resolution) return {kDefaultBatchResolution, kDefaultBatchResolution};
  return {static_cast<std::size_t>(record.resolution_x), static_cast<std::size_t>(record.resolution_y)};
}

/// The size a window camera keeps the aspect of: the record's resolution when both
/// sides are positive and fit 32 bits.
std::optional<Eigen::Vector2f> aspect_size(const Camera& record) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // The sides are compared as 64-bit values before the conversion to float. A record of 1920 ×
  // 1080 gives (1920, 1080), while 0 × 1080 gives no aspect at all, which keeps a zero side out of
  // any ratio.
  if (!record.has_resolution || record.resolution_x == 0 || record.resolution_y == 0 || record.resolution_x > kMax ||
      record.resolution_y > kMax)
    return std::nullopt;
  return Eigen::Vector2f(static_cast<float>(record.resolution_x), static_cast<float>(record.resolution_y));
}

// Gets the target first, because is_window steers later choices, then spawns the common components
// in one call and inserts the conditional ones afterwards. The index serves twice: in the fallback
// name, where the third record without a name becomes "Unnamed 2", and in the batch component.
af::ecs::Entity spawn_camera(af::ecs::Commands& commands, const Camera& record, std::size_t index,
                             af::asset::Assets<af::image::Image>& images, std::optional<af::ecs::Entity> window,
                             const ShareCameraSetting& settings, af::ecs::Entity parent, WorldSlot world) {
  auto [target, is_window] = create_camera_render_target(record.render_target, images, window);
  const float near = camera_near(settings, record.znear);
  const float far = scene_camera_far(settings, record.zfar);
  af::render::Camera camera;
  // Only cameras that draw to an image start active. The free camera in system_camera.cpp starts
  // active, so if these did too, several cameras could draw to the same window from the start.
  camera.is_active = !is_window;
  camera.target = std::move(target);
  camera.hdr = true;

  af::ecs::EntityCommands entity = commands.spawn(
      af::render::Camera3d{}, af::pbr::ClusterConfig{}, std::move(camera),
      camera_projection(record.orthographic, record.fovy, near, far),
      render_toolkit::render_layers_utils::calculate_scence_camera_render_layers(kBaseLayers, world.index, world.count,
                                                                                 kLayersPerWorld),
      af::transform::InheritedVisibility{}, CameraEnabled{true},
      af::transform::Name{record.name.value_or(fmt::format("Unnamed {}", index))}, af::transform::ChildOf{parent},
      rt_camera::WorldId{static_cast<std::uint32_t>(world.index)}, rt_camera::SceneCamera{});

  // The batch size comes from the record's resolution and not from the decoded render target, so a
  // window camera has one too.
  const auto [width, height] = batch_size(record);
  entity.insert(batch_render::BatchableCamera{
      world.index, index, width, height,
      record.depth_only ? batch_render::BatchOutputFormat::LinearUnnormalizedDepth : batch_render::BatchOutputFormat::Rgb});
  insert_deferred_view(entity);
  // Depth-only cameras get a depth prepass with multisampling off and a colour scale of 1,
  // matching the linear depth format chosen above. The Gaussian splat component goes to colour
  // cameras only.
  if (record.depth_only) {
    entity.insert(af::render::Msaa::Off)
        .insert(af::render::DepthPrepass{})
        .insert(render_toolkit::depth_utils::DepthRenderSettings{.color_scale = 1.0f});
  } else {
    entity.insert(af::gsplat::GaussianCamera{});
  }
  // The owner starts empty. The aspect size is empty as well when the record has no usable
  // resolution.
  if (is_window) entity.insert(rt_camera::WindowCamera{.owner = std::nullopt, .aspect_size = aspect_size(record)});
  insert_environment_light(entity, settings);
  insert_screen_space_effects(entity, settings);
  return entity.id();
}

}  // namespace

std::vector<af::ecs::Entity> spawn_cameras(af::ecs::Commands& commands,
                                           const tarvensim::plugins::camera::CameraModel& camera_model,
                                           af::asset::Assets<af::image::Image>& images,
                                           std::optional<af::ecs::Entity> window, ShareCameraSetting settings,
                                           af::ecs::Entity parent, WorldSlot world) {
  std::vector<af::ecs::Entity> cameras;
  cameras.reserve(camera_model.cameras.size());
  // Entities are pushed in record order, so element i of the result is the camera whose batch
  // component carries index i.
  for (std::size_t i = 0; i < camera_model.cameras.size(); ++i)
    cameras.push_back(spawn_camera(commands, camera_model.cameras[i], i, images, window, settings, parent, world));
  return cameras;
}

}  // namespace tarvenapp::visual::camera
