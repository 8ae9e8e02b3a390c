/*
 * Builds the text of the on-screen display from a frame counter and the state of the simulation.
 * Either part may be absent, and the text then holds just the other.
 */
#include "tarvenapp/hud/hud_text.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"

namespace tarvenapp::hud {

void FpsCounter::add_frame(float delta) {
  frames += 1;
  elapsed += delta;
  // The rate changes once per full window and holds still in between. If 30 frames took 0.7 s,
  // 42.86 is floored to 42.
  if (frames < kWindow) return;
  // A window of zero seconds (a stopped clock) has no rate to show.
  fps = elapsed > 0.0F ? static_cast<std::uint32_t>(std::floor(static_cast<double>(frames) / elapsed)) : 0;
  frames = 0;
  elapsed = 0.0F;
}

std::optional<std::string> simulation_block(const tarvensim::TarvenSim& sim) {
  if (sim.instances.instances.empty()) return std::nullopt;
  // Only the first instance is shown, however many there are.
  const tarvensim_core::data::InstanceState& state = sim.instances.instances.front().state;
  const auto* frame = state.try_get<tarvensim::plugins::frame::FrameData>();
  if (!frame) return std::nullopt;
  tarvensim_core::algorithm::impulse_method::SolveReport report;
  // The reset report supplies the solver figures when the state holds no SolveConstraintsReport.
  report.reset();
  if (const auto* solve = state.try_get<tarvensim_core::pipeline::constraints::SolveConstraintsReport>())
    report = solve->report;
  // The factor 1000 turns seconds into milliseconds: a mean cost of 0.002 prints as 2.000 ms.
  return fmt::format("nsteps: {}\nstep: {:.3f} ms\niter_u: {}/{:.2f}\niter_e: {}/{:.2f}\n            ", frame->frame,
                     frame->mean_cost * 1000.0F, report.max_unilateral_iter, report.avg_unilateral_iter,
                     report.max_equality_iter, report.avg_equality_iter);
}

std::string hud_text(const FpsCounter* counter, const tarvensim::TarvenSim& sim) {
  const std::optional<std::string> block = simulation_block(sim);
  if (!counter) return block.value_or("");
  const std::string fps = fmt::format("FPS: {}", counter->fps);
  return block ? fmt::format("{}\n{}", fps, *block) : fps;
}

}  // namespace tarvenapp::hud
