#pragma once

// The compile step that turns the scene's actuator list into the actuator modules,
// registers the actuator plug-ins and adds the activation stages to the step graph.

#include <memory>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_actuator/builder/actuator_target_spec.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_actuator::builder {

class ActuatorModelBuilder final : public tarvensim_hl::vsd2model::PluginBase<ActuatorModelBuilder> {
public:
  /// The built-in target kinds: joint, tendon, adhesion.
  ActuatorModelBuilder();
  /// The given kinds, in this order. The builder depends on the link tree (it maps
  /// joint actuators to bodies) and on every kind's dependencies, each once.
  explicit ActuatorModelBuilder(std::vector<std::unique_ptr<ActuatorTargetSpec>> specs);

  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override { return deps_; }
  /// Builds the actuator modules; the target specs are dropped afterwards. Every failure
  /// is an `InvalidScene` compile error carrying its message.
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;

private:
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps_;
  std::vector<std::unique_ptr<ActuatorTargetSpec>> specs_;
};

}  // namespace tarvensim_actuator::builder

TARVEN_TYPE_NAME(tarvensim_actuator::builder::ActuatorModelBuilder, "tarvensim_actuator::builder::ActuatorModelBuilder");
