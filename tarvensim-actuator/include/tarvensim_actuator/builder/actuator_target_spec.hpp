#pragma once

// One target kind of actuators (joint, tendon, adhesion, ...) as the actuator model
// builder sees it: which descriptor actuators it handles, how it turns them into low
// actuators, and the run-time handler and constraint plug-in it brings.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/low/model/build_actuator_force.hpp"
#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"
#include "velkora_scene_descriptor/actuator.hpp"

namespace tarvensim_actuator::builder {

/// One low actuator as a target spec produces it; the builder sets its kind and renumbers
/// its control index (the target spec leaves it at the actuator's descriptor index).
struct SpecLowActuator {
  low::model::LowActuator actuator;
  low::model::LowActuatorParams params;
};

/// A model module a kind adds, with its type name for the duplicate-module message.
struct SpecModule {
  std::unique_ptr<tarvensim_core::plugin::Module> module;
  std::string_view type_name;
};

template <class M>
SpecModule spec_module(M module) {
  return SpecModule{std::make_unique<M>(std::move(module)), tarven_utils::type_name<M>()};
}

struct SpecBuild {
  std::vector<SpecLowActuator> low_actuators;
  /// Per matched actuator, in matched order, its [start, end) in `low_actuators`.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  /// Model modules the kind needs, added to the model in order.
  std::vector<SpecModule> modules;
};

class ActuatorTargetSpec {
public:
  virtual ~ActuatorTargetSpec() = default;

  /// Keys the kind's group and handler in `LowActuatorModel`.
  virtual low::model::TargetKind target_kind() const = 0;
  /// Compile steps whose modules the kind reads; none by default.
  virtual std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const { return {}; }
  /// The kind's constraint plug-in; none by default.
  virtual std::unique_ptr<tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> constraint_builder() const {
    return nullptr;
  }
  /// The kind's run-time handler, or null for a kind without one.
  virtual std::unique_ptr<low::model::BuildActuatorForce> force_builder() const = 0;
  /// Builds the low actuators of the matched descriptor actuators (ascending indices
  /// into `actuators`) against the model built so far.
  virtual std::expected<SpecBuild, std::string> build_low_actuators(
      std::span<const std::uint64_t> matched, std::span<const velkora_scene_descriptor::actuator::Actuator> actuators,
      const tarvensim_core::model::Model& model) const = 0;
  virtual bool matches(const velkora_scene_descriptor::actuator::Actuator& actuator) const = 0;
  /// Whether a low actuator the builder put in the constraint list can make a
  /// constraint row; the error is the refusal text. Every row can by default.
  virtual std::expected<void, std::string> check_constrained(const low::model::LowActuator& actuator,
                                                             const low::model::LowActuatorParams& params,
                                                             const tarvensim_core::model::Model& model) const {
    (void)actuator;
    (void)params;
    (void)model;
    return {};
  }
};

}  // namespace tarvensim_actuator::builder
