/*
 * Connects tendon targets to the actuator system: it selects the matching actuators, turns each
 * into one low actuator, and supplies the force and constraint handlers that run them. Building
 * resolves tendon names through the ApparentTendonModel, so that model has to be in the store
 * first. The support module added by the build allocates the warm starts that the constraint
 * plugin reads and writes in each world.
 */
#include <cmath>

#include <fmt/core.h>

#include "tarvensim_actuator/builtin/targets/joint/low_actuator_params.hpp"
#include "tarvensim_actuator/builtin/targets/tendon/tendon_actuator.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_tendon/builder/tendon_model_builder.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"
#include "tarvensim_tendon/model/apparent_tendon_model.hpp"

namespace tarvensim_actuator::builtin::targets::tendon {

namespace vsd = velkora_scene_descriptor::actuator;

low::model::TargetKind TendonActuatorSpec::target_kind() const {
  return low::model::target_kind_of<TendonActuatorSpec>();
}

std::vector<tarvensim_hl::vsd2model::PluginDependency> TendonActuatorSpec::deps() const {
  // build_low_actuators returns an error when the tendon model is absent from the store, hence the
  // dependency on its builder.
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_tendon::builder::TendonModelBuilder>()};
}

std::unique_ptr<tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> TendonActuatorSpec::constraint_builder()
    const {
  return std::make_unique<TendonActuatorConstraint>();
}

std::unique_ptr<low::model::BuildActuatorForce> TendonActuatorSpec::force_builder() const {
  return std::make_unique<TendonActuatorForceBuilder>();
}

// Adhesion is left out because get_low_actuator_params has no parameters for it and would return
// an error.
bool TendonActuatorSpec::matches(const vsd::Actuator& actuator) const {
  return std::holds_alternative<vsd::TendonTarget>(actuator.target) &&
         !std::holds_alternative<vsd::Adhesion>(actuator.actuator_type);
}

std::expected<builder::SpecBuild, std::string> TendonActuatorSpec::build_low_actuators(
    std::span<const std::uint64_t> matched, std::span<const vsd::Actuator> actuators,
    const tarvensim_core::model::Model& model) const {
  const auto* apparent = model.store().try_get<tarvensim_tendon::model::ApparentTendonModel>();
  if (apparent == nullptr) {
    return std::unexpected(std::string("BuiltinActuators: ApparentTendonModel not found for tendon actuator build"));
  }
  builder::SpecBuild build;
  for (const std::uint64_t index : matched) {
    const vsd::Actuator& actuator = actuators[index];
    const std::string& tendon = std::get<vsd::TendonTarget>(actuator.target).value;
    // Refused here because the tendon force and constraint code fault on a damping ratio at run
    // time; at this point the error can still name the actuator and the tendon.
    if (const auto* position = std::get_if<vsd::Position>(&actuator.actuator_type);
        position && position->param.damping_type == vsd::DampingType::Dampratio) {
      return std::unexpected(fmt::format("Position actuator {} with dampratio cannot be attached to tendon {} yet",
                                         actuator.name.value_or("<unnamed>"), tendon));
    }
    const auto named = apparent->name_to_index.find(tendon);
    // The second test guards the access to tendons[named->second] below against a stale or wrong
    // map entry.
    if (named == apparent->name_to_index.end() || named->second >= apparent->tendons.size()) {
      return std::unexpected(std::string("invalid tendon name"));
    }
    // Offset 0 copies gear components 0 to 2, of which the tendon code reads only the first.
    auto params = joint::get_low_actuator_params(actuator, 0);
    if (!params) return std::unexpected(params.error());
    builder::SpecLowActuator low;
    low.params = params->params;
    // This is the tendon's index in the low model, used for both dof_tendons and the kinematic
    // lengths; it may differ from its position in the apparent list.
    low.actuator.target_index = apparent->tendons[named->second].tendon_index;
    // The index refers to the full actuator list, not to the position within `matched`.
    low.actuator.ctrl_index = index;
    const std::uint64_t k = build.low_actuators.size();
    build.low_actuators.push_back(low);
    // Each matched actuator owns exactly one low actuator, so three of them give (0, 1), (1, 2)
    // and (2, 3). The numbers count from the start of this build's own list.
    build.ranges.emplace_back(k, k + 1);
  }
  build.modules.push_back(builder::spec_module(TendonActuatorSupportModule{}));
  return build;
}

// Accepts the actuator at the first node with a large enough entry: gear 0.01 and weight 0.02 give
// 2e-4 and pass, while weight 0.005 gives 5e-5 and does not. An index out of range, or a tendon
// without nodes, ends in the same error.
std::expected<void, std::string> TendonActuatorSpec::check_constrained(const low::model::LowActuator& actuator,
                                                                       const low::model::LowActuatorParams& params,
                                                                       const tarvensim_core::model::Model& model) const {
  const auto& tendons = model.store().get<tarvensim_tendon::low::model::TendonModel>().dof_tendons;
  if (actuator.target_index < tendons.size()) {
    for (const auto& node : tendons[actuator.target_index].nodes) {
      if (std::fabs(params.gear[0] * node.weight) > 1e-4f) return {};
    }
  }
  return std::unexpected(std::string("Failed to push tendon implicit actuator constraint"));
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> TendonActuatorSupportModule::on_require_data_plugins(
    const tarvensim_core::model::Model& model) const {
  const auto& low = model.store().get<low::model::LowActuatorModel>();
  TendonActuatorConstraintData data;
  if (const auto* group = low.group(low::model::target_kind_of<TendonActuatorSpec>())) {
    // One zero per constrained actuator, in list order. The list must be final by now, since a
    // later change of its length makes store_solved_row_impulses fault.
    data.impulses.assign(group->constraint_list.size(), 0.0f);
  }
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> records;
  // The record is returned even without a tendon group; its impulses are then empty.
  records.push_back(std::make_unique<TendonActuatorConstraintData>(std::move(data)));
  return records;
}

}  // namespace tarvensim_actuator::builtin::targets::tendon
