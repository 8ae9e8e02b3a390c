/*
 * Converts actuators with a link target and an adhesion type into low actuators, and builds the
 * table of colliders they act on. The colliders of the actuators lie one after another in a flat
 * list, with offsets marking where one set ends and the next begins. A low actuator keeps its
 * position in that table as target_index, which the force builder later hands to colliders_of. The
 * table is moved into the build result as a module once the loop is done.
 */
#include <fmt/core.h>

#include "tarvensim_actuator/builtin/targets/adhesion/adhesion_actuator.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_actuator::builtin::targets::adhesion {

namespace vsd = velkora_scene_descriptor::actuator;
using tarvensim_hl::model::apparent::ApparentModel;

namespace {

/// The motor record with the adhesion gain: no spring, damping, bias or dynamics.
low::model::LowActuatorParams adhesion_params(const vsd::Actuator& actuator, float gain) {
  low::model::LowActuatorParams params;
  params.ctrlrange = actuator.ctrlrange;
  params.forcerange = actuator.forcerange;
  params.gain = gain;
  std::copy_n(actuator.gear.begin(), 3, params.gear.begin());
  params.dynprm[0] = 1.0f;
  return params;
}

/// Appends the colliders of the link's geometries, in the link's geometry order.
std::expected<void, std::string> append_link_colliders(const ApparentModel& apparent, std::uint64_t link,
                                                       std::vector<std::uint64_t>& items) {
  // The link index is not checked here; the caller has to pass one inside apparent.links.
  for (const std::uint64_t geom : apparent.links[link].geoms) {
    // Items added before this error stay in the list, which does no harm because the caller gives
    // up its whole build on an error.
    if (geom >= apparent.geom_low_maps.size()) return std::unexpected(fmt::format("geometry {} has no colliders", geom));
    const auto& map = apparent.geom_low_maps[geom];
    // The colliders of a geometry are consecutive: first_collider 10 with a count of 3 adds 10, 11
    // and 12.
    for (std::uint64_t c = 0; c < map.collider_count; ++c) items.push_back(map.first_collider + c);
  }
  return {};
}

}  // namespace

std::span<const std::uint64_t> AdhesionTargets::colliders_of(std::uint64_t target) const {
  // A target needs its own offset and the one after it. With offsets {0, 3, 3}, target 0 has three
  // colliders, target 1 has none, and target 2 is out of range and also yields an empty span.
  if (target + 1 >= offsets.size()) return {};
  return std::span(items).subspan(offsets[target], offsets[target + 1] - offsets[target]);
}

low::model::TargetKind AdhesionActuatorSpec::target_kind() const {
  return low::model::target_kind_of<AdhesionActuatorSpec>();
}

// The build reads link names, geometry lists and collider maps from the ApparentModel, which must
// be in the model's store by then.
std::vector<tarvensim_hl::vsd2model::PluginDependency> AdhesionActuatorSpec::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::linktree::CompileLinkTree>()};
}

std::unique_ptr<low::model::BuildActuatorForce> AdhesionActuatorSpec::force_builder() const {
  return std::make_unique<AdhesionActuatorForceBuilder>();
}

// Both alternatives must hold, because build_low_actuators reads them with std::get, which throws
// on a different one.
bool AdhesionActuatorSpec::matches(const vsd::Actuator& actuator) const {
  return std::holds_alternative<vsd::LinkTarget>(actuator.target) &&
         std::holds_alternative<vsd::Adhesion>(actuator.actuator_type);
}

std::expected<builder::SpecBuild, std::string> AdhesionActuatorSpec::build_low_actuators(
    std::span<const std::uint64_t> matched, std::span<const vsd::Actuator> actuators,
    const tarvensim_core::model::Model& model) const {
  const auto& apparent = model.store().get<ApparentModel>();
  AdhesionTargets targets;
  builder::SpecBuild build;
  for (const std::uint64_t index : matched) {
    const vsd::Actuator& actuator = actuators[index];
    const auto named = apparent.link_names.find(std::get<vsd::LinkTarget>(actuator.target).value);
    if (named == apparent.link_names.end() || named->second >= apparent.links.size()) {
      return std::unexpected(std::string("invalid link name"));
    }
    if (auto appended = append_link_colliders(apparent, named->second, targets.items); !appended) {
      return std::unexpected(appended.error());
    }
    // The end offset is written after the link's colliders are appended. The index below relies on
    // offsets starting with a leading 0: after a first link with 3 colliders it holds {0, 3}, so
    // size - 2 gives target 0.
    targets.offsets.push_back(targets.items.size());
    builder::SpecLowActuator low;
    low.actuator.target_index = targets.offsets.size() - 2;
    // This is the position in the full actuator list, not in `matched`.
    low.actuator.ctrl_index = index;
    low.params = adhesion_params(actuator, std::get<vsd::Adhesion>(actuator.actuator_type).gain);
    const std::uint64_t k = build.low_actuators.size();
    build.low_actuators.push_back(low);
    // One source actuator gives exactly one low actuator here, so the half-open range has length
    // 1.
    build.ranges.emplace_back(k, k + 1);
  }
  build.modules.push_back(builder::spec_module(std::move(targets)));
  return build;
}

}  // namespace tarvensim_actuator::builtin::targets::adhesion
