#pragma once

// After every scene spawn: pending viewport bindings are resolved against the new scene,
// and, with a layout that asks for it, the free camera is shown in some viewport.

#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"

namespace tarvenapp::ui::camera {

/// Resolves every viewport's pending binding and inserts each one that has a target again
/// (a change even when equal). Then, when the layout options are set, `ViewerCommands`
/// exists and there is a free camera F that no viewport shows: binds F directly to the
/// largest viewport (by logical area, 0 without a frame; ties to the first entity) that
/// shows no live camera, or, when every viewport shows one, asks the editor for a new
/// viewport of F beside an existing one, warning "failed to arrange a Viewport for the
/// Free camera" when it refuses.
void arrange_viewports_after_scene_spawn(app_framework::ecs::World& world);

/// Observer of `SceneSpawnedEvent`: queues `arrange_viewports_after_scene_spawn`.
void on_scene_spawned(const app_framework::ecs::Trigger<event::SceneSpawnedEvent>& trigger,
                      app_framework::ecs::Commands& commands);

}  // namespace tarvenapp::ui::camera
