/*
 * Wires the multibody step into the app: two schedules after the regular update, a chain of
 * systems in the first, and observers for the pause, step and play events. The observers respond
 * to their events rather than taking a place in the chain.
 */
#include "tarvenapp/update/multibody_simulate_plugin.hpp"

#include <string>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "simulate_systems.hpp"
#include "tarvenapp/update/schedules.hpp"

namespace tarvenapp::update {

namespace app = app_framework::app;

void MultibodySimulatePlugin::build(app::App& app) {
  app.main_schedule_order().insert_after(app::Update, std::string(MultibodyUpdate));
  // This insertion is anchored on the schedule added just above, so the two calls cannot be
  // swapped. The result is Update, MultibodyUpdate, PostMultibodyUpdate.
  app.main_schedule_order().insert_after(MultibodyUpdate, std::string(PostMultibodyUpdate));
  // The chain fixes the order: scene updates, then joint changes, then visuals, so the visuals are
  // synced after both.
  app.add_systems(MultibodyUpdate, app::chain(app::system("tarvenapp::update::on_scene_update", &on_scene_update),
                                              app::system("tarvenapp::update::sys_handle_joint_changes",
                                                          &sys_handle_joint_changes),
                                              app::system("tarvenapp::update::sys_sync_visuals", &sys_sync_visuals)));
  app.add_message<event::JointValuesChanged>();
  app.init_resource<render_toolkit::visual::VisualConfig>();
  // The scene plug-in owns the simulator; until it is in the group the tick installs it.
  app.init_resource<tarvensim::TarvenSim>();
  app_framework::ecs::add_observer<velkora_editor::event::PauseStateChanged>(app.world(), &process_pause_state);
  app_framework::ecs::add_observer<velkora_editor::event::StepNextFrame>(app.world(), &single_step);
  app_framework::ecs::add_observer<velkora_editor::event::PlayStateChanged>(app.world(), &play_state_changed);
}

}  // namespace tarvenapp::update
