#pragma once

// The picking plug-in's systems, in the order they run.

#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/hit.hpp"
#include "app_framework/picking/hover.hpp"
#include "app_framework/picking/pointer.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::picking {

/// PickingInput: the mouse pointer points where a window's cursor is and holds the
/// mouse's buttons; their changes become PointerInput messages.
void update_mouse_pointer(app::Res<input::ButtonInput<input::MouseButton>> buttons,
                          ecs::Query<std::tuple<ecs::Entity, window::Window>> windows,
                          ecs::Query<std::tuple<PointerId, ecs::Mut<PointerLocation>, ecs::Mut<PointerPress>>> pointers,
                          app::MessageWriter<PointerInput> input);

/// PickingHover: last frame's map becomes the previous one; each pointer now hovers the
/// best of this frame's hits (highest camera order, then nearest), or nothing.
void update_hover(app::MessageReader<PointerHits> hits, app::ResMut<HoverMap> hover,
                  app::ResMut<PreviousHoverMap> previous, ecs::Query<PointerId> pointers);

/// PickingHover, after the map: Out, Over, Press, Release and Click.
void pointer_events(ecs::World& world);

/// PickingHover, last: the PickingInteraction of hovered and formerly hovered entities.
void update_interactions(app::Res<HoverMap> hover, ecs::Query<std::tuple<PointerId, PointerPress>> pointers,
                         ecs::Query<std::tuple<ecs::Entity, ecs::Mut<PickingInteraction>>> states,
                         ecs::Query<ecs::Entity> alive, ecs::Commands commands);

}  // namespace app_framework::picking
