#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "panic_catch.hpp"
#include "simulate_systems.hpp"
#include "tarvenapp/event/panic_event.hpp"

namespace tarvenapp::update {

namespace {

tarvensim::Duration duration_of(std::chrono::nanoseconds delta) {
  return tarvensim::Duration::make(0, static_cast<std::uint64_t>(std::max<std::int64_t>(delta.count(), 0)));
}

/// Longer than any frame: the wall clock never ends a tick early.
constexpr tarvensim::Duration kNoBudget{std::numeric_limits<std::uint64_t>::max(), tarvensim::Duration::kNanosPerSec - 1};

}  // namespace

void on_scene_update(app_framework::app::ResMut<tarvensim::TarvenSim> sim,
                     std::optional<app_framework::app::Res<velkora_editor::editor::Editor>> editor,
                     app_framework::app::Res<app_framework::app::Time> time,
                     app_framework::app::Res<app_framework::app::TimeUpdateStrategy> strategy,
                     app_framework::ecs::Commands commands) {
  using velkora_editor::editor::PlayState;
  if (editor && ((*editor)->play_state == PlayState::Editor || (*editor)->paused)) return;
  // On the manual clock a frame is a span of simulated time, however long it takes on the
  // wall clock: a slow frame takes all its steps, so that a run is the same every time.
  if (strategy->manual_step)
    for (tarvensim::SceneInstance& instance : sim->instances.instances) instance.frame_budget = kNoBudget;
  if (std::optional<std::string> cause = panic_cause([&] { return sim->tick(duration_of(time->delta)); }))
    event::queue_panic_event(commands, std::move(*cause));
}

void sys_handle_joint_changes(app_framework::app::MessageReader<event::JointValuesChanged> changes,
                              app_framework::app::ResMut<tarvensim::TarvenSim> sim) {
  if (!changes.read().empty()) sim->forward_kinematics();
}

}  // namespace tarvenapp::update
