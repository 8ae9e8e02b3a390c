#pragma once

// The scene-switch progress overlay: a panel near the bottom of the window with a title,
// a percentage, a bar and a message, driven by `SceneLoadEvent` and `SceneSpawnedEvent`.
// The bar eases toward the target of the current stage; a failure turns it red with the
// failure's text; it hides 0.45 s after the scene is ready. Built once, reused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::scene_progress {

/// The stage of the ready scene.
inline constexpr std::uint8_t kReadyStage = 7;

/// Present while a switch is shown or its failure is on screen (resource).
struct SceneSwitchProgressState {
  /// Set at most once per switch.
  std::optional<std::string> failure;
  /// The fraction the bar shows.
  float displayed_progress = 0;
  /// Seconds since the tick first saw the ready stage.
  float ready_elapsed = 0;
  bool ready_timer_started = false;
  std::uint8_t stage = 0;

  /// Shown for long enough after the scene became ready.
  bool finished() const;
};

/// The fraction the bar heads for at `stage` (0 to 7).
float stage_target(std::uint8_t stage);
std::string_view stage_message(std::uint8_t stage);
/// "Scene loading failed", "Preparing scene" (stages 6 and 7) or "Loading resources".
std::string_view progress_title(const SceneSwitchProgressState& state);

/// Marks of the overlay's root, its bar fill and its three texts.
struct SceneSwitchProgressOverlay {};
struct SceneSwitchProgressFill {};
struct SceneSwitchProgressTitle {};
struct SceneSwitchProgressPercent {};
struct SceneSwitchProgressMessage {};

/// Starts showing a switch at `stage`, replacing any state shown.
void start_scene_switch_operation(app_framework::ecs::World& world, std::uint8_t stage = 0);

class SceneSwitchProgressPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::scene_progress

TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressState, "tarvenapp::scene_progress::SceneSwitchProgressState");
TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressPlugin, "tarvenapp::scene_progress::SceneSwitchProgressPlugin");
TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressOverlay, "tarvenapp::scene_progress::SceneSwitchProgressOverlay");
TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressFill, "tarvenapp::scene_progress::SceneSwitchProgressFill");
TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressTitle, "tarvenapp::scene_progress::SceneSwitchProgressTitle");
TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressPercent, "tarvenapp::scene_progress::SceneSwitchProgressPercent");
TARVEN_TYPE_NAME(tarvenapp::scene_progress::SceneSwitchProgressMessage, "tarvenapp::scene_progress::SceneSwitchProgressMessage");
