#pragma once

// Pictures through the system camera show the HUD too (spawning points every UI node at
// it); its step timings differ from run to run, so picture tests hide it.

#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/ui/node.hpp"
#include "tarvenapp/hud/hud_view_plugin.hpp"

namespace tarvenapp_test {

inline void hide_hud(app_framework::ecs::World& world) {
  namespace af = app_framework;
  for (const af::ecs::Entity hud : af::ecs::query<af::ecs::Entity, af::ecs::With<tarvenapp::hud::Hud>>(world).entities())
    world.get_mut<af::ui::Node>(hud)->get_mut().display = af::ui::Display::None;
}

}  // namespace tarvenapp_test
