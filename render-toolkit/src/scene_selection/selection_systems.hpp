#pragma once

// The systems of SceneSelectionPlugin, in the order they run.

#include <optional>
#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/events.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/scene_selection/scene_selection_plugin.hpp"

namespace render_toolkit::scene_selection {

namespace af = app_framework;

/// Multi-selection is on for every pointer while left or right Shift is held.
void multiselect_events(af::app::Res<af::input::ButtonInput<af::input::KeyCode>> keys,
                        af::ecs::Query<af::ecs::Mut<PointerMultiselect>> pointers);

/// This frame's primary presses and clicks (and an empty left click) as Select and
/// Deselect messages.
void send_selection_events(
    af::app::Res<SceneSelectionPluginSettings> settings, std::optional<af::app::Res<af::gui::GuiWantsInput>> gui_wants,
    af::ecs::Query<af::ecs::Entity, af::ecs::With<af::gui::PrimaryGuiContext>> primary_gui,
    af::app::Res<af::input::ButtonInput<af::input::MouseButton>> mouse,
    af::app::MessageReader<af::picking::Pointer<af::picking::Press>> presses,
    af::app::MessageReader<af::picking::Pointer<af::picking::Click>> clicks,
    af::ecs::Query<std::tuple<af::picking::PointerId, af::picking::PointerLocation, af::ecs::Maybe<PointerMultiselect>>>
        pointers,
    af::ecs::Query<std::tuple<af::ecs::Entity, ScenePickSelection>> selectables,
    af::ecs::Query<af::ecs::Entity, af::ecs::With<NoDeselect>> no_deselect,
    af::app::MessageWriter<af::picking::Pointer<Select>> selections,
    af::app::MessageWriter<af::picking::Pointer<Deselect>> deselections);

/// The flag of every Select message's target set, then of every Deselect's cleared.
void update_state_from_events(af::app::MessageReader<af::picking::Pointer<Select>> selections,
                              af::app::MessageReader<af::picking::Pointer<Deselect>> deselections,
                              af::ecs::Query<af::ecs::Mut<ScenePickSelection>> states);

}  // namespace render_toolkit::scene_selection
