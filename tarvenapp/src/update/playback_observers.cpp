/*
 * Carries three editor events over to the simulator: the pause switch, the single step and the
 * return to editing. The observers change nothing themselves; each queues a command through
 * `with_sim`, and the simulator is touched when that command is applied. The single step runs
 * under `panic_cause`, and its failure goes out as a `PanicEvent`.
 */
#include <optional>
#include <string>
#include <utility>

#include "panic_catch.hpp"
#include "simulate_systems.hpp"
#include "tarvenapp/event/panic_event.hpp"

namespace tarvenapp::update {

namespace {

namespace ecs = app_framework::ecs;

/// Queues `change` on the simulator, which the observer's commands reach; without the
/// simulator the command fails with the parameter text and changes nothing.
template <class Change>
void with_sim(ecs::Commands& commands, const char* name, Change change) {
  commands.push(name, [change = std::move(change)](ecs::World& world) mutable -> ecs::CommandResult {
    if (!world.contains_resource<tarvensim::TarvenSim>()) return std::unexpected(app_framework::app::kMissingResource);
    change(world.resource<tarvensim::TarvenSim>(), world);
    return {};
  });
}

}  // namespace

void process_pause_state(const ecs::Trigger<velkora_editor::event::PauseStateChanged>& trigger,
                         ecs::Commands& commands) {
  // The flag is copied out of the trigger, because the command runs later and must not refer to
  // the event.
  with_sim(commands, "tarvenapp::update::process_pause_state",
           [paused = trigger.event.paused](tarvensim::TarvenSim& sim, ecs::World&) {
             for (tarvensim::SceneInstance& instance : sim.instances.instances) instance.paused = paused;
           });
}

void single_step(const ecs::Trigger<velkora_editor::event::StepNextFrame>&, ecs::Commands& commands) {
  with_sim(commands, "tarvenapp::update::single_step", [](tarvensim::TarvenSim& sim, ecs::World& world) {
    std::optional<std::string> cause = panic_cause([&]() -> std::expected<void, tarvensim::simulator::UnstableWorlds> {
      auto stepped = sim.step();
      // Runs even when the step reported unstable worlds, since that comes back as a value; an
      // exception from the step skips it and is caught by `panic_cause`.
      sim.forward_kinematics();
      return stepped;
    });
    if (cause) ecs::trigger(world, event::PanicEvent{std::move(*cause)});
  });
}

void play_state_changed(const ecs::Trigger<velkora_editor::event::PlayStateChanged>& trigger,
                        ecs::Commands& commands) {
  // A change to any other state leaves the simulation data as it is.
  if (trigger.event.state != velkora_editor::editor::PlayState::Editor) return;
  with_sim(commands, "tarvenapp::update::play_state_changed",
           [](tarvensim::TarvenSim& sim, ecs::World&) { sim.reset_data(); });
}

}  // namespace tarvenapp::update
