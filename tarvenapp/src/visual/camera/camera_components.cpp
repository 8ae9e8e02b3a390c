/*
 * Queues render components on a spawned camera: a fixed set for the deferred view, and others as
 * the shared settings ask for them. The functions only insert, so a setting that is off leaves the
 * entity as it was and does not take away a component inserted earlier.
 */
#include "camera_components.hpp"

#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/order_independent_transparency.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/ssao/settings.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "tarvenapp/visual/camera/camera_projection.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;

void insert_deferred_view(af::ecs::EntityCommands& camera) {
  // Temporal anti-aliasing blends in earlier frames, which it finds through motion vectors and
  // depth, so those prepasses belong with it. `reset` drops the history, as a new camera has no
  // earlier frames of its own.
  camera.insert(af::render::Msaa::Off)
      .insert(render_toolkit::taa::TemporalAntiAliasing{.reset = true})
      .insert(af::render::DepthPrepass{})
      .insert(af::render::NormalPrepass{})
      .insert(af::render::MotionVectorPrepass{})
      .insert(af::render::DeferredPrepass{});
}

void insert_environment_light(af::ecs::EntityCommands& camera, const ShareCameraSetting& settings) {
  // Without a map the intensity and the up axis in the settings have no effect here.
  if (!settings.environment_map) return;
  camera.insert(af::pbr::EnvironmentMapLight{.diffuse_map = settings.environment_map->diffuse,
                                             .specular_map = settings.environment_map->specular,
                                             .intensity = settings.environment_intensity,
                                             .rotation = up_axis_rotation(settings.up_axis),
                                             .affects_lightmapped_mesh_diffuse = true});
}

void insert_screen_space_effects(af::ecs::EntityCommands& camera, const ShareCameraSetting& settings) {
  if (settings.aces_tonemapping) camera.insert(af::render::Tonemapping::AcesFitted);
  if (settings.ssao) {
    using Quality = render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel;
    // The settings just switch the effect on; its quality, radius and thickness are fixed here for
    // each camera that has it.
    camera.insert(render_toolkit::ssao::ScreenSpaceAmbientOcclusion{
        .quality_level = Quality{Quality::Ultra{}}, .radius = 0.7285f, .constant_object_thickness = 0.25f});
  }
  if (settings.oit) {
    camera.insert(af::pbr::OrderIndependentTransparencySettings{
        .sorted_fragment_max_count = 8, .fragments_per_pixel_average = 4.0f, .alpha_threshold = 0.0f});
  }
  if (settings.ssgi) {
    // Goes in together with the effect, because `insert_deferred_view` adds just the plain
    // `DepthPrepass`.
    camera.insert(af::render::DepthPrepassDoubleBuffer{})
        .insert(render_toolkit::ssgi::ScreenSpaceGlobalIllumination{});
  }
}

}  // namespace tarvenapp::visual::camera
