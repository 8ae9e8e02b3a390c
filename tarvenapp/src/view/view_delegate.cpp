/*
 * Steers a viewer run from inside the app. When the plan has a frame count, `on_update` counts
 * frames from the spawn of the scene, has the run summary logged, requests the optional screenshot
 * and ends the run with an exit code. The observers and the summary system exchange state with it
 * through the shared flags `load_failed_`, `summary_due_` and `shot_`. Without a frame count this
 * code requests no exit.
 */
#include "tarvenapp/view/view_delegate.hpp"

#include <string>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/update/schedules.hpp"
#include "tarvenapp/view/run_summary.hpp"

namespace tarvenapp::view {

namespace af = app_framework;

namespace {

constexpr const char* kTarget = "tarvenapp::view";

}  // namespace

ViewDelegate::ViewDelegate(ViewPlan plan, std::shared_ptr<ViewOutcome> outcome)
    : plan_(std::move(plan)), outcome_(std::move(outcome)) {}

void ViewDelegate::configure_engine_app(af::app::App& app) {
  if (plan_.fixed_dt) app.insert_resource(af::app::TimeUpdateStrategy{plan_.fixed_dt});
  af::ecs::add_observer<event::SceneLoadEvent>(
      app.world(), [failed = load_failed_](const af::ecs::Trigger<event::SceneLoadEvent>& trigger, af::ecs::Commands&) {
        // Just records the failure. `on_update` acts on it, and only in a counted run, so an
        // interactive window stays open.
        if (std::holds_alternative<event::SceneLoadFailed>(trigger.event.value)) *failed = true;
      });
  // After the simulation of the last frame, so that its steps are counted.
  if (plan_.frames)
    app.add_systems(update::PostMultibodyUpdate,
                    af::app::system("tarvenapp::view::log_run_summary",
                                    [due = summary_due_, frames = *plan_.frames](af::app::Res<tarvensim::TarvenSim> sim) {
                                      // `on_update` raises the flag on the last counted frame.
                                      // Clearing it keeps the summary from being logged again in
                                      // the frames that wait for the screenshot.
                                      if (!*due) return;
                                      *due = false;
                                      for (const std::string& line : run_summary(*sim))
                                        TARVEN_LOG_INFO(kTarget, "after {} frames: {}", frames, line);
                                    }));
  TARVEN_LOG_INFO(kTarget, "viewer configured{}",
                  plan_.fixed_dt ? fmt::format(", {} ns a frame", plan_.fixed_dt->count()) : std::string());
}

void ViewDelegate::setup(af::ecs::World&) { TARVEN_LOG_INFO(kTarget, "viewer started"); }

void ViewDelegate::on_scene_spawned(app::SceneSpawnedContext context) {
  spawned_ = true;
  TARVEN_LOG_INFO(kTarget, "scene spawned: {} worlds, {} simulated", context.event.scenes.size(),
                  context.event.instances.size());
}

void ViewDelegate::on_update(af::ecs::World& world) {
  // An update that still comes after the exit was requested must not count on or write a second
  // exit message.
  if (exiting_) return;
  if (*load_failed_ && plan_.frames) {
    TARVEN_LOG_ERROR(kTarget, "the scene did not load; nothing to show");
    return exit(world, 1);
  }
  if (!plan_.frames) return;
  // A counted run goes frame after frame, whatever the window loop would wait for.
  af::window::request_redraw(world);
  // Its frames are the scene's: how many frames the load takes varies from run to run.
  if (!spawned_) return;
  // The first update that finds the scene spawned is frame 1, so with `--frames 1` it is also the
  // last.
  ++frame_;
  // Tests for equality because `frame_` keeps growing while the screenshot is awaited; the summary
  // and the picture must be requested once.
  if (frame_ == *plan_.frames) {
    *summary_due_ = true;
    if (!plan_.screenshot) return exit(world, 0);
    request_screenshot(world);
  }
  // Before the last counted frame the state is `None`. On that frame the switch follows the
  // request directly, so a request that found no window ends the run in the same update.
  switch (*shot_) {
    case Shot::None: return;
    case Shot::Requested:
      // The difference is the number of updates since the request: at frame 125 of a run of 120 it
      // is 5. It cannot drop below zero, since the request is made on the last counted frame.
      if (frame_ - *plan_.frames < kScreenshotFrames) return;
      TARVEN_LOG_ERROR(kTarget, "the screenshot of frame {} did not arrive within {} frames", *plan_.frames,
                       kScreenshotFrames);
      return exit(world, 1);
    case Shot::Saved:
      TARVEN_LOG_INFO(kTarget, "saved frame {} to {}", *plan_.frames, plan_.screenshot->string());
      return exit(world, 0);
    case Shot::Failed: return exit(world, 1);  // write_png logged why
  }
}

void ViewDelegate::on_panic(af::ecs::World&, const std::string&) { TARVEN_LOG_ERROR(kTarget, "the simulation panicked"); }

// Spawns a screenshot request for the first primary window and observes that one entity, so that
// other captures do not answer it. The observer holds copies of the path and the `shot_` pointer
// and leaves the result there for `on_update`. `Requested` is set before the request exists, so it
// cannot overwrite a result.
void ViewDelegate::request_screenshot(af::ecs::World& world) {
  const auto primaries = af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).entities();
  if (primaries.empty()) {
    TARVEN_LOG_ERROR(kTarget, "no window to take the screenshot of");
    *shot_ = Shot::Failed;
    return;
  }
  *shot_ = Shot::Requested;
  const af::ecs::Entity request = world.spawn(af::render::Screenshot{af::render::WindowTarget{primaries.front()}});
  af::ecs::observe<af::render::ScreenshotCaptured>(
      world, request,
      [shot = shot_, path = *plan_.screenshot](const af::ecs::Trigger<af::render::ScreenshotCaptured>& trigger,
                                               af::ecs::Commands&) {
        *shot = af::render::write_png(path, trigger.event.image) ? Shot::Saved : Shot::Failed;
      });
}

// Leaves the code in the shared outcome, where `run_view` reads it after the app has finished, and
// writes the message that asks the app to stop.
void ViewDelegate::exit(af::ecs::World& world, int code) {
  exiting_ = true;
  outcome_->exit_code = code;
  world.resource<af::ecs::Messages<af::app::AppExit>>().write(code == 0 ? af::app::AppExit::success()
                                                                        : af::app::AppExit::error(code));
}

}  // namespace tarvenapp::view
