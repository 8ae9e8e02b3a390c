#pragma once

// Performance analysis of constraint islands: left Ctrl+P while the simulation plays
// opens the window "Performance Analysis" and requests a detection; the next
// `PostMultibodyUpdate` fills `IslandPerfReport` from the first world and pauses the
// simulation, so the red boxes around the listed islands stay where they were measured.

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::perfvis {

class PerfVisPlugin final : public app_framework::app::Plugin {
public:
  /// `PerfVisSettings` and `IslandPerfReport` unless present; the hot key in `Update`;
  /// the report update then the outlines in `PostMultibodyUpdate`; the window in the
  /// primary GUI pass.
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::perfvis

TARVEN_TYPE_NAME(tarvenapp::perfvis::PerfVisPlugin, "tarvenapp::perfvis::PerfVisPlugin");
