#pragma once

// A golden picture of the viewer shows the HUD's step time and the Log panel's records:
// the one is a wall-clock figure, the other names the folder of the checkout the test
// runs from. Picture tests give both a fixed text before they are drawn, so that the
// golden holds on any machine.

#include <cstddef>
#include <string>
#include <string_view>

#include "app_framework/ecs/world.hpp"
#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_editor/log/log_panel_state.hpp"

namespace tarvenapp_test {

/// Every world's mean step cost set to `seconds`, what the HUD's "step" line shows. Runs
/// between the simulation's steps and the HUD's update; the cost is a statistic of the
/// steps' wall-clock time, which nothing in the simulation reads.
inline void pin_step_cost(app_framework::ecs::World& world, float seconds) {
  if (!world.contains_resource<tarvensim::TarvenSim>()) return;
  for (tarvensim::SceneInstance& instance : world.resource<tarvensim::TarvenSim>().instances.instances)
    if (auto* frame = instance.state.try_get_mut<tarvensim::plugins::frame::FrameData>()) frame->mean_cost = seconds;
}

/// Every `from` in the texts of the Log panel's records replaced by `to`; a record
/// rewritten is laid out again. The panel is marked changed only when a text changed.
inline void replace_in_log_panel(app_framework::ecs::World& world, std::string_view from, std::string_view to) {
  using velkora_editor::log::LogPanelState;
  const LogPanelState* shown = world.get_resource<LogPanelState>();
  if (!shown || from.empty()) return;
  bool found = false;
  for (std::size_t i = 0; i < shown->entries.size() && !found; ++i)
    found = shown->entries[i].display_text.find(from) != std::string::npos;
  if (!found) return;
  auto& entries = world.get_resource_mut<LogPanelState>()->get_mut().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string& text = entries[i].display_text;
    bool replaced = false;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
      replaced = true;
    }
    if (replaced) entries[i].galleys = {};
  }
}

}  // namespace tarvenapp_test
