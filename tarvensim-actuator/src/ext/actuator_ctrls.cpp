/*
 * Writes control values into a world from outside the step. set_actuator_ctrls copies a block
 * straight into the world's slots, while apply_keyframe_ctrls takes values in descriptor order and
 * maps each to the slot of its kept actuator.
 */
#include "tarvensim_actuator/ext/actuator_ctrls.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_actuator::ext {

using tarvensim_core::query::query;

std::expected<void, std::string> set_actuator_ctrls(tarvensim_core::data::InstanceState& world,
                                                    std::span<const float> ctrls, std::uint64_t offset) {
  auto& data = query<low::data::ActuatorData&>(world);
  const std::uint64_t count = data.ctrls.size();
  // Testing the offset first keeps count - offset from wrapping below zero. With 4 controls,
  // offset 3 and 2 values, 2 > 1 is refused before anything is written; an empty span at offset 4
  // is accepted.
  if (offset > count || ctrls.size() > count - offset) {
    return std::unexpected(fmt::format("{} controls from offset {} exceed the {} controls of the world", ctrls.size(),
                                       offset, count));
  }
  std::copy(ctrls.begin(), ctrls.end(), data.ctrls.begin() + static_cast<std::ptrdiff_t>(offset));
  return {};
}

void apply_keyframe_ctrls(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& world,
                          std::span<const float> ctrl) {
  const auto& apparent = query<const apparent::ApparentActuatorSet&>(model.store());
  auto& data = query<low::data::ActuatorData&>(world);
  // Surplus values are ignored, and slots without a value keep their current control.
  const std::size_t n = std::min(ctrl.size(), apparent.descriptor_to_kept.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& kept = apparent.descriptor_to_kept[i];
    // An actuator that was not kept has no slot, but its value still takes up a place: a map of 0,
    // none, 1 sends value 2 to slot 1.
    if (!kept) continue;
    if (*kept >= data.ctrls.size()) {
      tarven_utils::fault(
          fmt::format("index out of bounds: the len is {} but the index is {}", data.ctrls.size(), *kept));
    }
    data.ctrls[*kept] = ctrl[i];
  }
}

}  // namespace tarvensim_actuator::ext
