/*
 * Turns the parsed viewer arguments into app settings and a run plan, runs the app and returns its
 * exit code.
 */
#include "tarvenapp/view/run_view.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <memory>

#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/ui/viewer_layout.hpp"

namespace tarvenapp::view {

app::AppSettings view_settings(const ViewArgs& args) {
  app::AppSettings settings;
  // The asset server resolves relative paths against its own folder; the user means theirs.
  std::error_code error;
  // This overload reports a failure in `error` instead of throwing; the path is then passed on as
  // it was typed.
  const std::filesystem::path absolute = std::filesystem::absolute(args.model, error);
  settings.setup_scene.scene = app::File{error ? args.model : absolute.string()};
  settings.play = args.play;
  velkora_editor::workspace::ViewerLayout layout = ui::interactive_viewer_layout();
  settings.layout.emplace(layout, layout.options);
  return settings;
}

ViewPlan view_plan(const ViewArgs& args) {
  ViewPlan plan{std::nullopt, args.frames, args.screenshot};
  // Rounds to the nearest nanosecond: 0.0166667 s becomes 16666700 ns.
  if (args.fixed_dt)
    plan.fixed_dt = std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(*args.fixed_dt));
  return plan;
}

int run_view(const ViewArgs& args) {
  // Shared with the delegate, which is moved into the app. This second owner keeps the outcome
  // readable after the temporary app is gone.
  auto outcome = std::make_shared<ViewOutcome>();
  app::TarvenApp(view_settings(args), std::make_unique<ViewDelegate>(view_plan(args), outcome)).run();
  return outcome->exit_code;
}

}  // namespace tarvenapp::view
