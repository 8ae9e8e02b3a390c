/*
 * Copies the TAA settings of active main-world cameras onto their render-world twins, and clears
 * the one-shot reset flag once it has been copied.
 */
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"
#include "taa_systems.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::taa {

using namespace app_framework;

void extract_taa_settings(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  for (auto [origin, camera] : ecs::query<std::tuple<ecs::Entity, render::Camera>>(main).items()) {
    const auto* twin = main.get<render::RenderEntity>(origin);
    // Checked before the settings are looked at, so an unsynced camera is a fault even when it
    // doesn't use TAA.
    if (!twin || !render.is_alive(twin->id)) tarven_utils::fault("Camera entity wasn't synced.");
    const TemporalAntiAliasing* settings = main.get<TemporalAntiAliasing>(origin);
    if (!settings || !camera.is_active) {
      // Also covers a camera that was switched off: its twin would otherwise keep last frame's
      // settings.
      render.remove<TemporalAntiAliasing>(twin->id);
      continue;
    }
    // The copy must come before the flag is cleared, or the render world would never see the
    // reset.
    render.insert(twin->id, *settings);
    // A reset acts for the one frame that was just extracted.
    if (settings->reset) main.get_mut<TemporalAntiAliasing>(origin).value()->reset = false;
  }
}

}  // namespace render_toolkit::taa
