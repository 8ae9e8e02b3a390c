/*
 * Draws one row per actuator and records in `controls` the value shown and whether the user
 * changed it. Names and ranges come from the model, current values from the world's ActuatorData,
 * which is only read here. Applying the changes is left to whoever reads `controls`.
 */
#include "render_toolkit/ui/actuator/actuator_list.hpp"

#include <imgui.h>

#include <string>

#include <fmt/format.h>

#include "render_toolkit/ui/actuator/actuator_row.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"

namespace render_toolkit::ui::actuator {

void ActuatorList::show() {
  using tarvensim_actuator::apparent::ApparentActuatorSet;
  using tarvensim_actuator::low::data::ActuatorData;
  const auto& kept = model_.get<ApparentActuatorSet>().actuators;
  // The world's controls are checked before any row is drawn, so that a fault leaves
  // `controls` as it was.
  const ActuatorData* data = nullptr;
  if (!kept.empty()) {
    data = data_.try_get<ActuatorData>();
    if (data == nullptr) tarven_utils::fault("ActuatorData not found");
    // Reports the first missing index: three actuators with two controls give a length of 2 and an
    // index of 2.
    if (data->ctrls.size() < kept.size()) {
      tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", data->ctrls.size(),
                                      data->ctrls.size()));
    }
  }
  // `data` stays null only when there are no actuators, in which case the loop below doesn't run.
  controls.resize(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // Reloaded on each call, so an edit that isn't applied to the world before the next call is
    // lost.
    controls[i].value = data->ctrls[i];
    const std::string label = kept[i].name ? *kept[i].name : fmt::format("Control {}", i);
    // Rows use the same widget label, so the index is what keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    controls[i].changed = draw_actuator_row(label, kept[i].ctrlrange, controls[i].value);
    ImGui::PopID();
  }
}

}  // namespace render_toolkit::ui::actuator
