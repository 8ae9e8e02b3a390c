#pragma once

// Checks of the whole model, run after default classes are applied. Duplicate
// names read "Duplicate {kind} name found: `{name}`, {first info} and {info}".

#include "mjcf_parser/elements/checks.hpp"
#include "mjcf_parser/elements/mujoco.hpp"

namespace mjcf_parser::model {

/// Assets, world bodies, actuators, visual sections, connects and welds, sensors,
/// then the whole-model checks below in this order; the first failure wins.
CheckResult validate(const Mujoco& mujoco);

/// Every `<option>` time step positive and finite, else "Invalid timestep {}: must be
/// positive and finite {info}" (the simulation refuses it later, without a line).
CheckResult check_options(const Mujoco& mujoco);
/// Keyframe times and the values of `qpos`, `qvel` and `ctrl` that read as numbers
/// are finite: "key {attribute} should be finite: {values} {info}".
CheckResult check_keyframe_values(const Mujoco& mujoco);
/// Keyframe `ctrl` lengths against the model's actuator count (positions and
/// velocities are checked against the compiled tree by the keyframe compile).
CheckResult check_keyframe_len(const Mujoco& mujoco);
CheckResult check_body_names(const Mujoco& mujoco);
CheckResult check_actuator_names(const Mujoco& mujoco);
CheckResult check_sensor_names(const Mujoco& mujoco);
CheckResult check_equality_names(const Mujoco& mujoco);
CheckResult check_contact_names(const Mujoco& mujoco);
CheckResult check_tendon_names(const Mujoco& mujoco);
CheckResult check_asset_names(const Mujoco& mujoco);
CheckResult check_gaussian_splat_assets(const Mujoco& mujoco);
CheckResult check_keyframe_names(const Mujoco& mujoco);
CheckResult check_custom_names(const Mujoco& mujoco);
CheckResult check_plugin_names(const Mujoco& mujoco);

}  // namespace mjcf_parser::model
