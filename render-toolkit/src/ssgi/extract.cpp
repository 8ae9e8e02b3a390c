/*
 * Carries the global-illumination settings of cameras from the main world to their render-world
 * twins once per extraction. Eligible cameras get a copy clamped to fixed ranges, and the others
 * have the component removed, which later makes the pass skip their view.
 */
#include <algorithm>
#include <cmath>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "render_toolkit/ssgi/screen_space_gi.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::ssgi {

using namespace app_framework;

namespace {

// Zero is raised to 1 and large values are capped: with a cap of 16, 0 gives 1 and 40 gives 16.
std::uint32_t at_least_one(std::uint32_t value, std::uint32_t most) { return value == 0 ? 1 : std::min(value, most); }

// NaN must be caught before std::clamp, which would return it unchanged. Infinity also takes the
// fallback, not the cap: with a cap of 10, 12 gives 10 but infinity gives the default.
float finite_in(float value, float fallback, float most) {
  return std::isfinite(value) ? std::clamp(value, 0.0f, most) : fallback;
}

}  // namespace

ScreenSpaceGlobalIllumination clamp_settings(const ScreenSpaceGlobalIllumination& settings) {
  const ScreenSpaceGlobalIllumination defaults;
  // Starting from a copy keeps the fields that are not clamped below.
  ScreenSpaceGlobalIllumination s = settings;
  s.resolution_scale = snap_resolution_scale(settings.resolution_scale);
  s.num_ray = at_least_one(settings.num_ray, 16);
  s.num_step = at_least_one(settings.num_step, 64);
  s.thickness = finite_in(settings.thickness, defaults.thickness, 10.0f);
  s.intensity = finite_in(settings.intensity, defaults.intensity, 16.0f);
  // Zero stays valid for the offsets, unlike for the counts.
  s.gi_denoise_offset = std::min(settings.gi_denoise_offset, 3u);
  s.r_num_step = at_least_one(settings.r_num_step, 512);
  s.r_denoise_offset = std::min(settings.r_denoise_offset, 3u);
  return s;
}

void extract_ssgi_data(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  for (auto [origin, camera, settings] :
       ecs::query<std::tuple<ecs::Entity, render::Camera, ScreenSpaceGlobalIllumination>>(main).items()) {
    const auto* twin = main.get<render::RenderEntity>(origin);
    if (!twin || !render.is_alive(twin->id)) tarven_utils::fault("SSGI entity wasn't synced.");
    // Only active 3-D cameras with both prepasses trace; any other twin loses the copy
    // that the component's extraction gave it.
    const bool traced = camera.is_active && main.has<render::Camera3d>(origin) &&
                        main.has<render::DepthPrepass>(origin) && main.has<render::NormalPrepass>(origin);
    if (traced) render.insert(twin->id, clamp_settings(settings));
    else render.remove<ScreenSpaceGlobalIllumination>(twin->id);
  }
}

}  // namespace render_toolkit::ssgi
