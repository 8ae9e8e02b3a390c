#pragma once

// The delegate of `tarven-view`: it logs what the application does and, when asked for a
// number of frames, ends the run after them, saving the last one first and logging each
// world's steps and state hash.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app_framework/ecs/entity.hpp"
#include "tarvenapp/app/app_delegate.hpp"

namespace tarvenapp::view {

/// How a run of the viewer ended: 0, or 1 when the scene failed to load or the
/// screenshot could not be saved.
struct ViewOutcome {
  int exit_code = 0;
};

struct ViewPlan {
  /// The manual clock's step of every frame (none: the steady clock).
  std::optional<std::chrono::nanoseconds> fixed_dt;
  /// Frames of the spawned scene before the run ends (none: until the window is closed).
  std::optional<std::uint32_t> frames;
  /// Where the last frame is saved as PNG; the run ends once it is written.
  std::optional<std::filesystem::path> screenshot;
};

class ViewDelegate : public app::AppDelegate {
public:
  /// The screenshot of the last frame arrives at least a frame later (the GPU finishes
  /// that frame first); this many frames without it end the run with an error.
  static constexpr std::uint32_t kScreenshotFrames = 240;

  ViewDelegate(ViewPlan plan, std::shared_ptr<ViewOutcome> outcome);

  /// Puts the clock on the manual step `fixed_dt` and notes a failed scene load; with
  /// `frames`, logs `run_summary` after the simulation of the last frame.
  void configure_engine_app(app_framework::app::App& app) override;
  void setup(app_framework::ecs::World& world) override;
  void on_scene_spawned(app::SceneSpawnedContext context) override;
  /// With `frames`: counts the frames from the one the scene spawned in; at the last one
  /// asks for its screenshot or ends the run, then ends it once the screenshot is saved
  /// (or failed, or never came). A failed scene load ends the run at once with 1: there
  /// is nothing to show.
  void on_update(app_framework::ecs::World& world) override;
  /// Logs that the simulation panicked (the record before it gave the cause).
  void on_panic(app_framework::ecs::World& world, const std::string& cause) override;

private:
  enum class Shot { None, Requested, Saved, Failed };

  void request_screenshot(app_framework::ecs::World& world);
  void exit(app_framework::ecs::World& world, int code);

  ViewPlan plan_;
  std::shared_ptr<ViewOutcome> outcome_;
  std::uint32_t frame_ = 0;
  /// Shared with the screenshot's observer, which may outlive a moved delegate.
  std::shared_ptr<Shot> shot_ = std::make_shared<Shot>(Shot::None);
  std::shared_ptr<bool> load_failed_ = std::make_shared<bool>(false);
  /// Set at the last frame for the system that logs the summary after its simulation.
  std::shared_ptr<bool> summary_due_ = std::make_shared<bool>(false);
  bool spawned_ = false;
  bool exiting_ = false;
};

}  // namespace tarvenapp::view
