#pragma once

// One actuator of a scene: what it drives, how it makes force, its clamps and its gear.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/actuator/actuator_target.hpp"
#include "velkora_scene_descriptor/actuator/actuator_type.hpp"
#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::actuator {

struct Actuator {
  /// Unique among the named actuators of a world (the world's name check).
  std::optional<std::string> name;
  ActuatorType actuator_type;
  ActuatorTarget target;
  /// Clamp of the control input; none means no clamp.
  std::optional<physics::Range> ctrlrange;
  /// Clamp of the output force; none means no clamp.
  std::optional<physics::Range> forcerange;
  /// Transmission from the actuator's scalar to a six-component generalised force.
  std::array<float, 6> gear{1, 0, 0, 0, 0, 0};

  /// The name when present and the target's name, whatever its kind; nothing else. The
  /// flag for asset names has no effect: actuators name no asset.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const Actuator&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Actuator>) {
  using namespace serde;
  using A = Actuator;
  return record<A>("Actuator", field("name", &A::name), field("actuator_type", &A::actuator_type),
                   field("target", &A::target), field("ctrlrange", &A::ctrlrange), field("forcerange", &A::forcerange),
                   field("gear", &A::gear));
}

}  // namespace velkora_scene_descriptor::actuator
