#include "tarvenapp/view/run_view.hpp"

#include <chrono>
#include <memory>

#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/view/view_delegate.hpp"

namespace tarvenapp::view {

app::AppSettings view_settings(const ViewArgs& args) {
  app::AppSettings settings;
  settings.setup_scene.scene = app::File{args.model};
  settings.play = args.play;
  return settings;
}

int run_view(const ViewArgs& args) {
  auto outcome = std::make_shared<ViewOutcome>();
  std::optional<std::chrono::nanoseconds> fixed_dt;
  if (args.fixed_dt)
    fixed_dt = std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(*args.fixed_dt));
  app::TarvenApp(view_settings(args),
                 std::make_unique<ViewDelegate>(ViewPlan{fixed_dt, args.frames, args.screenshot}, outcome))
      .run();
  return outcome->exit_code;
}

}  // namespace tarvenapp::view
