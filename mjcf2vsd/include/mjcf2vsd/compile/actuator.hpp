#pragma once

// `<actuator>` sections to the scene descriptor's actuators: general, motor, position,
// velocity and adhesion. What the engine cannot drive (muscle or user models, site or
// body transmissions) is skipped with a warning.

#include <optional>
#include <vector>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"
#include "mjcf_parser/elements/actuator.hpp"
#include "velkora_scene_descriptor/actuator.hpp"

namespace mjcf2vsd::compile::actuator {

using VsdActuator = velkora_scene_descriptor::actuator::Actuator;

/// One element; absent when the element is skipped (adhesion never is).
common::Result<std::optional<VsdActuator>> compile(const mjcf_parser::model::General& general,
                                                   const context::ActuatorContext& context);
common::Result<std::optional<VsdActuator>> compile(const mjcf_parser::model::Motor& motor,
                                                   const context::ActuatorContext& context);
common::Result<std::optional<VsdActuator>> compile(const mjcf_parser::model::Position& position,
                                                   const context::ActuatorContext& context);
common::Result<std::optional<VsdActuator>> compile(const mjcf_parser::model::Velocity& velocity,
                                                   const context::ActuatorContext& context);
common::Result<VsdActuator> compile(const mjcf_parser::model::Adhesion& adhesion,
                                    const context::ActuatorContext& context);

/// Every declared actuator of every section, in document order, each compiled or absent
/// when skipped (so callers can drop per-actuator data, e.g. keyframe controls, with it).
/// The first error ends the compile.
common::Result<std::vector<std::optional<VsdActuator>>> compile_declared(
    const std::vector<mjcf_parser::model::Actuator>& sections, const context::ActuatorContext& context);

/// The kept actuators of `compile_declared`, in document order.
common::Result<std::vector<VsdActuator>> compile(const std::vector<mjcf_parser::model::Actuator>& sections,
                                                 const context::ActuatorContext& context);

}  // namespace mjcf2vsd::compile::actuator
