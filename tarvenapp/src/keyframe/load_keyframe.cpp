/*
 * Applies one of the model's stored keyframes to the simulation when a `LoadKeyframeEvent`
 * arrives. The observer defers to a command with world access, `on_load_keyframe` checks the index
 * against the model, and `LoadKeyframeCmd` sets the keyframe on the simulation.
 */
#include "tarvenapp/keyframe/load_keyframe.hpp"

#include <optional>

#include "app_framework/ecs/observers.hpp"
#include "tarven_log/log.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"
#include "velkora_profiler/scope_cost.hpp"

namespace tarvenapp::keyframe {

namespace af = app_framework;

namespace {

constexpr const char* kTarget = "tarvenapp::keyframe";

}  // namespace

af::ecs::CommandResult LoadKeyframeCmd::apply(af::ecs::World& world) {
  const velkora_profiler::ScopeCost scope("load_keyframe");
  auto sim = world.get_resource_mut<tarvensim::TarvenSim>();
  // Checked again although `on_load_keyframe` did so, because the command can also be queued from
  // elsewhere. A missing simulation is logged, not an error.
  if (!sim) {
    TARVEN_LOG_INFO(kTarget, "Ignore LoadKeyframeCmd because TarvenSim is not available yet.");
    return {};
  }
  const std::vector<std::string> refusals = (*sim)->set_all_keyframe(keyframe, /*broadcast=*/true);
  // The first refusal alone becomes the command's error.
  if (!refusals.empty()) return std::unexpected(refusals.front());
  return {};
}

void on_load_keyframe(const ui::scenes::LoadKeyframeEvent& event, const tarvensim::TarvenSim* sim,
                      af::ecs::Commands& commands) {
  if (sim == nullptr || !sim->model) {
    TARVEN_LOG_INFO(kTarget, "Ignore LoadKeyframeCmd because WorldModel is not available in TarvenSim.");
    return;
  }
  // The compiler adds `KeyFrames` to every model; one handed over without counts as none.
  const auto* frames = sim->model->store().try_get<tarvensim_hl::model::keyframe::KeyFrames>();
  const std::size_t total = frames ? frames->keyframes.size() : 0;
  // With 3 keyframes, indices 0 to 2 pass and 3 is rejected. A missing `KeyFrames` gives a total
  // of 0 and rejects any index, so `frames` is never null below.
  if (event.index >= total) {
    TARVEN_LOG_ERROR(kTarget, "Invalid keyframe index: {}, total: {}", event.index, total);
    return;
  }
  commands.queue(LoadKeyframeCmd{frames->keyframes[event.index]});
}

void add_load_keyframe_observer(af::ecs::World& world) {
  af::ecs::add_observer<ui::scenes::LoadKeyframeEvent>(
      world, [](const af::ecs::Trigger<ui::scenes::LoadKeyframeEvent>& trigger, af::ecs::Commands& commands) {
        commands.push("tarvenapp::keyframe::on_load_keyframe",
                      [event = trigger.event](af::ecs::World& world) -> af::ecs::CommandResult {
                        // The event is captured by value because this runs after the observer has
                        // returned. The local queue is applied before returning, so the keyframe
                        // is set within this same command.
                        af::ecs::CommandQueue queue;
                        af::ecs::Commands inner(world, queue);
                        on_load_keyframe(event, world.get_resource<tarvensim::TarvenSim>(), inner);
                        queue.apply(world);
                        return {};
                      });
      });
}

}  // namespace tarvenapp::keyframe
