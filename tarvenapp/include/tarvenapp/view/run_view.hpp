#pragma once

// `tarven-view` as a function: the application settings its arguments give, and the run.

#include "tarvenapp/app/app_settings.hpp"
#include "tarvenapp/view/view_args.hpp"
#include "tarvenapp/view/view_delegate.hpp"

namespace tarvenapp::view {

/// The file (absolute, from the working folder) as the start scene, the simulation playing with `play`; the rest default.
app::AppSettings view_settings(const ViewArgs& args);

/// The frames, the clock step (rounded to whole nanoseconds) and the screenshot asked for.
ViewPlan view_plan(const ViewArgs& args);

/// Runs the viewer until its frames are done or the window closes; the exit code.
/// With `fixed_dt` every frame advances the clock by exactly that step.
int run_view(const ViewArgs& args);

}  // namespace tarvenapp::view
