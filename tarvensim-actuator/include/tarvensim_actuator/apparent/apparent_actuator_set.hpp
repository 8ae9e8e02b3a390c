#pragma once

// The kept actuators as users see them: descriptor fields, names and the range of
// low actuators each one owns.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "velkora_scene_descriptor/actuator.hpp"

namespace tarvensim_actuator::apparent {

struct ApparentActuator {
  std::optional<std::string> name;
  velkora_scene_descriptor::actuator::ActuatorTarget target;
  velkora_scene_descriptor::actuator::ActuatorType actuator_type;
  low::model::OptionalRange ctrlrange;
  low::model::OptionalRange forcerange;
  std::array<float, 6> gear{};
  /// Its low actuators are low_start … low_start + low_count − 1 (possibly none).
  std::uint64_t low_start = 0;
  std::uint64_t low_count = 0;
};

class ApparentActuatorSet final
    : public tarvensim_core::anyset::Storable<ApparentActuatorSet, tarvensim_core::plugin::Module> {
public:
  /// The kept actuators in descriptor order; the position is the actuator index.
  std::vector<ApparentActuator> actuators;
  /// Named actuators only.
  std::map<std::string, std::uint64_t> name_index;
  /// Per descriptor actuator, its position in `actuators`; none for a dropped one.
  std::vector<std::optional<std::uint64_t>> descriptor_to_kept;
};

}  // namespace tarvensim_actuator::apparent

TARVEN_TYPE_NAME(tarvensim_actuator::apparent::ApparentActuatorSet, "tarvensim_actuator::apparent::ApparentActuatorSet");
