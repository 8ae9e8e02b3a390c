// Extraction of override cameras: the OverridePass of a camera with both sizes non-zero
// (removed otherwise, which turns the override off), and one override phase per such
// active camera.
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"
#include "override_systems.hpp"

namespace basic_render {

using namespace app_framework;

void extract_cameras(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  for (auto [origin, twin] : ecs::query<std::tuple<ecs::Entity, render::RenderEntity>>(main).items()) {
    if (!render.is_alive(twin.id)) continue;
    const OverridePass* pass = main.get<OverridePass>(origin);
    if (pass && pass->width != 0 && pass->height != 0) render.insert(twin.id, *pass);
    else render.remove<OverridePass>(twin.id);
  }
}

void extract_camera_phases(ecs::World& render) {
  for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<render::ExtractedView>, ecs::With<OverridePass>>(render).entities())
    if (!render.has<OverridePhase>(view)) render.insert(view, OverridePhase{});
  for (ecs::Entity gone : ecs::query<ecs::Entity, ecs::With<OverridePhase>>(render).entities())
    if (!render.has<OverridePass>(gone) || !render.has<render::ExtractedView>(gone)) render.remove<OverridePhase>(gone);
}

}  // namespace basic_render
