#pragma once

// The per-frame system that follows viewport picking into the selection panel's list.

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/picking/events.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"

namespace tarvenapp::ui::selection_info {

/// First every new Deselect: a target with a VisualEntityIndex of geometry I removes
/// the Mesh and Geom entries of index I (Link entries stay). Then every new Select: a
/// target with a VisualEntityIndex of geometry I makes the list the single entry
/// Mesh(I, target). Targets without the component are ignored.
void sync_pick_selection_to_state(
    app_framework::app::MessageReader<app_framework::picking::Pointer<render_toolkit::scene_selection::Select>> selects,
    app_framework::app::MessageReader<app_framework::picking::Pointer<render_toolkit::scene_selection::Deselect>>
        deselects,
    app_framework::ecs::Query<render_toolkit::scene_selection::VisualEntityIndex> indices,
    app_framework::app::ResMut<SelectionState> state);

}  // namespace tarvenapp::ui::selection_info
