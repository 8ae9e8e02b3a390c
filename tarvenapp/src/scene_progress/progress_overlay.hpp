#pragma once

// The overlay's entity tree and its per-frame systems.

#include "app_framework/ecs/world.hpp"

namespace tarvenapp::scene_progress {

/// Moves the bar toward the stage's target; runs the ready timer.
void tick_progress_display(app_framework::ecs::World& world);
/// Builds the overlay on the first 2-D camera once, if there is one.
void ensure_progress_overlay(app_framework::ecs::World& world);
void update_progress_overlay_visibility(app_framework::ecs::World& world);
void sync_progress_overlay_content(app_framework::ecs::World& world);
void remove_finished_progress_state(app_framework::ecs::World& world);

}  // namespace tarvenapp::scene_progress
