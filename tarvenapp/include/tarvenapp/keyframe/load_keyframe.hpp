#pragma once

// Loading one of the model's keyframes into every simulation instance: the scenes panel
// triggers `LoadKeyframeEvent`, its observer checks the index and queues `LoadKeyframeCmd`.

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_scene_descriptor/keyframe.hpp"

namespace tarvenapp::keyframe {

/// Writes `keyframe` into every instance alike (the first block of each list), and with a
/// time sets every instance's clock to it; with no model installed it does nothing. Fails
/// with the simulator's first refusal when the keyframe does not fit the model.
struct LoadKeyframeCmd {
  velkora_scene_descriptor::keyframe::Keyframe keyframe;

  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

/// The observer's work: with a model in `sim` and `event.index` within its `KeyFrames`,
/// queues `LoadKeyframeCmd` with a copy of that keyframe; otherwise logs why not.
void on_load_keyframe(const ui::scenes::LoadKeyframeEvent& event, const tarvensim::TarvenSim* sim,
                      app_framework::ecs::Commands& commands);

/// Observes `LoadKeyframeEvent` with `on_load_keyframe`, run with the world's `TarvenSim`
/// once the trigger's commands are applied.
void add_load_keyframe_observer(app_framework::ecs::World& world);

}  // namespace tarvenapp::keyframe

TARVEN_TYPE_NAME(tarvenapp::keyframe::LoadKeyframeCmd, "tarvenapp::keyframe::LoadKeyframeCmd");
