#pragma once

// `tarven-view` as a function: the application settings its arguments give, and the run.

#include "tarvenapp/app/app_settings.hpp"
#include "tarvenapp/view/view_args.hpp"

namespace tarvenapp::view {

/// The file as the start scene, the simulation playing with `play`; the rest default.
app::AppSettings view_settings(const ViewArgs& args);

/// Runs the viewer until its frames are done or the window closes; the exit code.
/// With `fixed_dt` every frame advances the clock by exactly that step.
int run_view(const ViewArgs& args);

}  // namespace tarvenapp::view
