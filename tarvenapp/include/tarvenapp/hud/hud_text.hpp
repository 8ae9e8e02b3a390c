#pragma once

// The HUD's text: the frame-rate line and the first world's step statistics.

#include <optional>
#include <string>

#include "tarvenapp/hud/hud_view_plugin.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::hud {

/// "nsteps: {}\nstep: {} ms\niter_u: {}/{}\niter_e: {}/{}\n" and twelve spaces, from the
/// first world's step counter, mean step cost (ms, three decimals) and constraint solve
/// report (largest and mean iteration counts, the mean with two decimals; zeros without
/// a report). None without a world or before the first world holds frame data.
std::optional<std::string> simulation_block(const tarvensim::TarvenSim& sim);

/// "FPS: {}" from `counter` when there is one and the simulation block, joined by "\n"
/// when both exist; empty when neither does.
std::string hud_text(const FpsCounter* counter, const tarvensim::TarvenSim& sim);

}  // namespace tarvenapp::hud
