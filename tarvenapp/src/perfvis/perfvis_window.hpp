#pragma once

// The window "Performance Analysis" of the primary GUI pass.

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "tarvenapp/perfvis/island_perf.hpp"

namespace tarvenapp::perfvis {

/// While `enabled`: the threshold with "Re-detect" (a detection at once, without a
/// pause), the listed islands each with "Focus" (the camera aimed at its box's centre);
/// closing the window clears `enabled` and keeps the report. Faults without the primary
/// GUI context.
void show_perfvis_window(app_framework::app::ResMut<PerfVisSettings> settings,
                         app_framework::app::ResMut<IslandPerfReport> report,
                         app_framework::app::Res<tarvensim::TarvenSim> sim, app_framework::ecs::Commands commands);

}  // namespace tarvenapp::perfvis
