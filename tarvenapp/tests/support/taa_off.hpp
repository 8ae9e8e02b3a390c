#pragma once

// The pictures compared with goldens are drawn without temporal anti-aliasing: with it,
// a still scene's picture cycles with the jitter's eight phases, and any picture depends
// on how long the history has settled since the last frame drawn without it (a pipeline
// still compiling, a resized view). Without it the jitter stays at its default, none.

#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/world.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"

namespace tarvenapp_test {

/// Takes temporal anti-aliasing off every camera of `world` that has it.
inline void take_temporal_anti_aliasing_off(app_framework::ecs::World& world) {
  namespace af = app_framework;
  using render_toolkit::taa::TemporalAntiAliasing;
  for (const af::ecs::Entity camera : af::ecs::query<af::ecs::Entity, af::ecs::With<TemporalAntiAliasing>>(world).entities())
    world.remove<TemporalAntiAliasing>(camera);
}

}  // namespace tarvenapp_test
