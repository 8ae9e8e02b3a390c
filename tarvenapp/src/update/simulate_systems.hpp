#pragma once

// The systems and observers of the simulation frame (see multibody_simulate_plugin.hpp).

#include <optional>
#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "tarvenapp/event/joint_values_changed.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/update/sync_visuals.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/editor/events.hpp"

namespace tarvenapp::update {

using SyncedScenes =
    app_framework::ecs::Query<std::tuple<scene::SyncSceneVisualFromPhysics, scene::SceneVisualization>>;

/// Ticks the simulator by the frame's delta unless an editor is stopped or paused; a
/// panic of the tick is logged and announced with `PanicEvent`. On the manual clock no
/// frame budget applies: every world takes each whole time step pending, the rest carried
/// to the next frame.
void on_scene_update(app_framework::app::ResMut<tarvensim::TarvenSim> sim,
                     std::optional<app_framework::app::Res<velkora_editor::editor::Editor>> editor,
                     app_framework::app::Res<app_framework::app::Time> time,
                     app_framework::app::Res<app_framework::app::TimeUpdateStrategy> strategy,
                     app_framework::ecs::Commands commands);

/// One forward-kinematics pass when joint values were edited since the last frame.
void sys_handle_joint_changes(app_framework::app::MessageReader<event::JointValuesChanged> changes,
                              app_framework::app::ResMut<tarvensim::TarvenSim> sim);

/// Link and camera poses of each synced world's instance onto its visual entities.
void sys_sync_visuals(app_framework::app::Res<tarvensim::TarvenSim> sim, SyncedScenes scenes, Transforms transforms);

/// The editor's paused switch into every instance.
void process_pause_state(const app_framework::ecs::Trigger<velkora_editor::event::PauseStateChanged>& trigger,
                         app_framework::ecs::Commands& commands);
/// One time step of every instance and forward kinematics; a panic is announced.
void single_step(const app_framework::ecs::Trigger<velkora_editor::event::StepNextFrame>& trigger,
                 app_framework::ecs::Commands& commands);
/// Back to editing: every instance returns to the model's initial state.
void play_state_changed(const app_framework::ecs::Trigger<velkora_editor::event::PlayStateChanged>& trigger,
                        app_framework::ecs::Commands& commands);

}  // namespace tarvenapp::update
