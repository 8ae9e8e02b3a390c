/*
 * Carries the control values edited in the panel back into the simulation's actuator data.
 */
#include "tarvenapp/ui/actuator/actuator_ui_provider.hpp"

#include <algorithm>

#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"

namespace tarvenapp::ui::actuator {

void ActuatorUiProvider::write_back() {
  using tarvensim_actuator::low::data::ActuatorData;
  const std::size_t named = model_.get<tarvensim_actuator::apparent::ApparentActuatorSet>().actuators.size();
  const std::size_t count = std::min(named, list_.controls.size());
  // Returns before the data is looked up, so a model without actuators may lack it; with controls
  // to write, its absence is a fault.
  if (count == 0) return;
  auto* data = data_.try_get_mut<ActuatorData>();
  if (data == nullptr) tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<ActuatorData>());
  // Stops at the shortest of the three lists. Only edited controls are written, so the others keep
  // the value the simulation holds.
  for (std::size_t i = 0; i < count && i < data->ctrls.size(); ++i)
    if (list_.controls[i].changed) data->ctrls[i] = list_.controls[i].value;
}

}  // namespace tarvenapp::ui::actuator
