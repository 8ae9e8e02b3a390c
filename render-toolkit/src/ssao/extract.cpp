/*
 * Copies the ambient occlusion settings and the frame's time values from the main world to the
 * render world. Settings go from a camera to its render-world twin, found through RenderEntity,
 * and are taken away again when the camera is inactive or has lost the component. The time values
 * land in SsaoGlobalsBuffer.
 */
#include "app_framework/app/frame_count.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "render_toolkit/ssao/ssao_plugin.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::ssao {

using namespace app_framework;

namespace {

const char* msaa_name(render::Msaa msaa) {
  switch (msaa) {
    case render::Msaa::Off: return "Off";
    case render::Msaa::Sample2: return "Sample2";
    case render::Msaa::Sample4: return "Sample4";
    case render::Msaa::Sample8: return "Sample8";
  }
  // Reached just for a value outside the enumerators. Leaving out a default case lets the compiler
  // warn when a new one is added.
  return "Off";
}

}  // namespace

void extract_ssao_settings(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  for (auto [origin, camera, settings] :
       ecs::query<std::tuple<ecs::Entity, render::Camera, ScreenSpaceAmbientOcclusion>,
                  ecs::With<render::Camera3d>, ecs::With<render::DepthPrepass>, ecs::With<render::NormalPrepass>>(main)
           .items()) {
    // A camera without an Msaa component passes this check as if it were set to Off.
    const render::Msaa* msaa = main.get<render::Msaa>(origin);
    if (msaa && *msaa != render::Msaa::Off) {
      TARVEN_LOG_ERROR("render_toolkit::ssao",
                       "SSAO is being used which requires Msaa::Off, but Msaa is currently set to Msaa::{}",
                       msaa_name(*msaa));
      return;
    }
    const auto* twin = main.get<render::RenderEntity>(origin);
    // The twin has to exist before extraction, so a missing or dead one is treated as a fault in
    // the program and not skipped.
    if (!twin || !render.is_alive(twin->id)) tarven_utils::fault("Camera entity wasn't synced.");
    // Inserting overwrites the copy from the last frame, so edited settings arrive with the next
    // extraction.
    if (camera.is_active) render.insert(twin->id, settings);
    else render.remove<ScreenSpaceAmbientOcclusion>(twin->id);
  }
  // A camera that lost the component loses it in the render world too.
  for (auto [origin, twin] : ecs::query<std::tuple<ecs::Entity, render::RenderEntity>,
                                        ecs::Without<ScreenSpaceAmbientOcclusion>>(main).items())
    if (render.is_alive(twin.id)) render.remove<ScreenSpaceAmbientOcclusion>(twin.id);
}

void extract_ssao_globals(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  SsaoGlobals& globals = render.resource<SsaoGlobalsBuffer>().values;
  // A missing Time or FrameCount resource leaves the previous values in place.
  if (const auto* time = main.get_resource<app::Time>()) {
    globals.time = static_cast<float>(time->elapsed_secs());
    globals.delta_time = static_cast<float>(time->delta_secs());
  }
  if (const auto* count = main.get_resource<app::FrameCount>()) globals.frame_count = count->value;
}

}  // namespace render_toolkit::ssao
