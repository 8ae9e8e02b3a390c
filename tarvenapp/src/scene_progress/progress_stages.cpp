/*
 * Holds the fixed table of a switch's stages, with the bar's target and the message of each, and
 * derives title and completion from the state. Table lookups go through `stage_of`, which faults
 * on an index outside the table.
 */
#include <array>

#include "tarven_utils/fault.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"

namespace tarvenapp::scene_progress {

namespace {

struct Stage {
  float target;
  std::string_view message;
};

// A stage's number is its index here. Targets must not fall from one stage to the next, because
// load events with a lower target are ignored; stages 5 and 6 share 0.9.
constexpr std::array<Stage, 8> kStages{{
    {0.045f, "Loading scene descriptor"},
    {0.18f, "Scene descriptor loaded"},
    {0.225f, "Loading scene assets"},
    {0.495f, "Scene assets loaded"},
    {0.54f, "Compiling scene model"},
    {0.9f, "Scene model compiled"},
    {0.9f, "Preparing scene entities"},
    {1.0f, "Scene ready"},
}};

const Stage& stage_of(std::uint8_t stage) {
  if (stage >= kStages.size()) tarven_utils::fault("scene switch stage out of range");
  return kStages[stage];
}

}  // namespace

// The full bar stays for 0.45 s before the switch counts as finished; a failed one does not
// finish.
bool SceneSwitchProgressState::finished() const {
  return !failure && stage == kReadyStage && ready_elapsed >= 0.45f;
}

float stage_target(std::uint8_t stage) { return stage_of(stage).target; }

std::string_view stage_message(std::uint8_t stage) { return stage_of(stage).message; }

// A failure outranks the stage. Stage 5 still reads "Loading resources", stages 6 and 7 "Preparing
// scene".
std::string_view progress_title(const SceneSwitchProgressState& state) {
  if (state.failure) return "Scene loading failed";
  return state.stage >= 6 ? "Preparing scene" : "Loading resources";
}

void start_scene_switch_operation(app_framework::ecs::World& world, std::uint8_t stage) {
  // Called for its range check alone, before the previous state is replaced.
  stage_of(stage);
  SceneSwitchProgressState state;
  state.stage = stage;
  world.insert_resource(std::move(state));
}

}  // namespace tarvenapp::scene_progress
