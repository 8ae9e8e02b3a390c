/*
 * Turns a scene's actuators into model modules, plug-ins and step stages. The target specs first
 * hand over their force handlers, then each actuator is matched to at most one spec, the specs
 * expand their matches into low actuators, and a last pass numbers these and sorts them into force
 * and constraint lists. Three index spaces meet here: the descriptor index in the scene, the kept
 * index after unmatched actuators are dropped, and the low index, of which one kept actuator can
 * own several. Plug-ins and stages are registered last, once the checks and module inserts have
 * succeeded.
 */
#include "tarvensim_actuator/builder/actuator_model_builder.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include <fmt/core.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/body_map/body2actuators.hpp"
#include "tarvensim_actuator/builtin/targets/adhesion/adhesion_actuator.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"
#include "tarvensim_actuator/builtin/targets/tendon/tendon_actuator.hpp"
#include "tarvensim_actuator/low/activation/update_activation.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_actuator/low/pipeline/actuator_plugins.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_actuator::builder {

namespace vsd = velkora_scene_descriptor::actuator;
using low::model::LowActuatorParams;
using low::model::OptionalRange;
using tarvensim_hl::vsd2model::BuildResult;
using tarvensim_hl::vsd2model::CompileError;
using tarvensim_hl::vsd2model::InvalidScene;
using tarvensim_hl::vsd2model::PluginDependency;

namespace {

constexpr std::string_view kLogTarget = "tarvensim_actuator::builder";

BuildResult fail(std::string message) { return std::unexpected(CompileError(InvalidScene{std::move(message)})); }

/// How messages of this builder name an actuator: its name, or its position in the
/// scene's actuator list.
std::string actuator_label(const vsd::Actuator& actuator, std::uint64_t index) {
  // The index counts the whole scene from 0, dropped actuators included, so an unnamed third
  // actuator reads as #2.
  return actuator.name ? tarven_utils::text::debug(*actuator.name) : fmt::format("#{}", index);
}

/// Clamps assume lower ≤ upper and no NaN bound.
std::expected<void, std::string> check_range(const OptionalRange& range, std::string_view field,
                                             const std::string& label) {
  // A comparison with NaN is false, so [NaN, 1] is refused here just like [2, 1]. Equal bounds
  // pass.
  if (!range || range->lower <= range->upper) return {};
  return std::unexpected(fmt::format(
      "Actuator {} has an invalid {} [{}, {}]: the lower bound must not exceed the upper bound and neither may be NaN",
      label, field, tarven_utils::text::display(range->lower), tarven_utils::text::display(range->upper)));
}

std::expected<void, std::string> check_finite(float value, std::string_view field, const std::string& label) {
  if (std::isfinite(value)) return {};
  return std::unexpected(
      fmt::format("Actuator {} has a non-finite {}: {}", label, field, tarven_utils::text::display(value)));
}

/// The ranges, force-law coefficients and gear of a record, as a step can use them.
std::expected<void, std::string> check_record(const LowActuatorParams& params, const std::string& label) {
  // All ten checks run while the list is built, and the loop then returns the first failure in
  // list order: a record with a bad ctrlrange and a bad gain reports the ctrlrange. The values in
  // dynprm are not covered.
  for (auto check : {check_range(params.ctrlrange, "ctrlrange", label),
                     check_range(params.forcerange, "forcerange", label),
                     check_range(params.actrange, "actrange", label), check_finite(params.gain, "gain", label),
                     check_finite(params.bias, "bias", label), check_finite(params.stiffness, "stiffness", label),
                     check_finite(params.damping, "damping", label), check_finite(params.gear[0], "gear", label),
                     check_finite(params.gear[1], "gear", label), check_finite(params.gear[2], "gear", label)}) {
    if (!check) return check;
  }
  return {};
}

/// A record with a force range and damping (a ratio, or a coefficient above 1e-6)
/// is solved as a constraint row, so that the range bounds the damped force too.
std::expected<bool, std::string> is_constrained(const low::model::LowActuator& actuator,
                                                const LowActuatorParams& params) {
  // Without a force range there is nothing to hold the damped force to, so even a damping of 5 or
  // a dampratio stays in the force list.
  if (!params.forcerange) return false;
  // Given a force range, a damping of 0.5 makes a row while 1e-7 does not. A dampratio record
  // carries a ratio instead of a coefficient, so the threshold does not decide for it.
  if (actuator.dampratio || params.damping > low::model::kDampingThreshold) return true;
  // NaN also fails the threshold comparison above, so without its own test it would reach the
  // final return and count as undamped.
  if (params.damping < 0.0f || std::isnan(params.damping)) {
    return std::unexpected(std::string("Negative damping is not supported"));
  }
  return false;
}

/// The actuator modules as the build collects them, before they join the model.
struct Collected {
  low::model::LowActuatorModel model;
  // Entry i belongs to low actuator i of `model`; number_actuators appends to both together.
  low::model::LowActuatorMutableParamsSet params;
  // An entry's position here is the ctrl_index of its low actuators.
  apparent::ApparentActuatorSet apparent;
};

using Specs = std::vector<std::unique_ptr<ActuatorTargetSpec>>;

std::string debug_target(const vsd::ActuatorTarget& target) {
  return velkora_scene_descriptor::serde::debug_text(target);
}
std::string debug_type(const vsd::ActuatorType& type) { return velkora_scene_descriptor::serde::debug_text(type); }

/// One run-time handler per kind.
std::expected<void, std::string> collect_handlers(const Specs& specs, low::model::LowActuatorModel& model) {
  for (const auto& spec : specs) {
    auto handler = spec->force_builder();
    // A spec may return no handler; its kind then simply has no entry in the map, which is not an
    // error.
    if (!handler) continue;
    // Checked before the insert because emplace on an existing key would silently keep the first
    // handler and drop the second.
    if (model.handlers.contains(spec->target_kind())) {
      return std::unexpected(fmt::format("Extension for target type {} already exists",
                                         tarvensim_core::anyset::debug(spec->target_kind())));
    }
    model.handlers.emplace(spec->target_kind(), std::move(handler));
  }
  return {};
}

/// Which target spec keeps each actuator: the one that matches it; none drops it.
struct Matching {
  /// For each target spec, the descriptor indices it keeps, ascending.
  std::vector<std::vector<std::uint64_t>> matched;
  /// For each descriptor actuator, the target spec that keeps it.
  std::vector<std::optional<std::size_t>> spec_of;
};

// Fills both directions of the mapping in one pass. If a spec matches actuators 0 and 2 and
// nothing matches 1, its list becomes 0, 2 and spec_of[1] stays empty.
std::expected<Matching, std::string> match_actuators(const Specs& specs, std::span<const vsd::Actuator> actuators) {
  Matching matching{std::vector<std::vector<std::uint64_t>>(specs.size()),
                    std::vector<std::optional<std::size_t>>(actuators.size())};
  for (std::uint64_t a = 0; a < actuators.size(); ++a) {
    const vsd::Actuator& actuator = actuators[a];
    auto& spec = matching.spec_of[a];
    // The search goes on after a match, so that two specs claiming one actuator are reported
    // instead of the earlier spec winning by its position.
    for (std::size_t s = 0; s < specs.size(); ++s) {
      if (!specs[s]->matches(actuator)) continue;
      if (spec) {
        return std::unexpected(fmt::format("Multiple actuator target specs matched actuator {} {}",
                                           debug_target(actuator.target), debug_type(actuator.actuator_type)));
      }
      spec = s;
    }
    if (spec) {
      matching.matched[*spec].push_back(a);
    } else {
      // Dropping an actuator does not fail the build. Its spec_of entry stays empty, which makes
      // number_actuators skip it.
      TARVEN_LOG_WARN(kLogTarget, "{} {} actuator is not supported now, will be ignored", debug_target(actuator.target),
                      debug_type(actuator.actuator_type));
    }
  }
  return matching;
}

/// Adds a module a target spec returned, refusing a second module of one type.
std::expected<void, std::string> add_spec_module(tarvensim_core::model::Model& model, SpecModule module) {
  const auto id = module.module->type_id();
  // The module arrives behind a base pointer, so run-time type identities are compared here, where
  // add_module can ask the store by static type.
  if (std::ranges::any_of(model.store().iter(), [&](const auto& m) { return m.type_id() == id; })) {
    return std::unexpected(fmt::format("data already exists {}", module.type_name));
  }
  model.store_mut().insert_boxed(std::move(module.module));
  return {};
}

/// The low actuators of each kept actuator, by descriptor index, tagged with their
/// kind. Each target spec's modules are in the model before the next one runs.
std::expected<std::map<std::uint64_t, std::vector<SpecLowActuator>>, std::string> build_low_actuators(
    const Specs& specs, const Matching& matching, std::span<const vsd::Actuator> actuators,
    tarvensim_core::model::Model& model) {
  // Keyed by descriptor index because the specs run one after another: number_actuators looks
  // entries up by that index and so restores the scene's order across kinds.
  std::map<std::uint64_t, std::vector<SpecLowActuator>> built;
  for (std::size_t s = 0; s < specs.size(); ++s) {
    const auto& matched = matching.matched[s];
    // A spec without matches is not asked to build, so it adds no modules either.
    if (matched.empty()) continue;
    auto build = specs[s]->build_low_actuators(matched, actuators, model);
    if (!build) return std::unexpected(build.error());
    // Range k describes matched[k], so the counts must agree before the loop below indexes both
    // with the same k.
    if (build->ranges.size() != matched.size()) {
      return std::unexpected(fmt::format("{} ranges for {} actuators", build->ranges.size(), matched.size()));
    }
    for (std::size_t k = 0; k < matched.size(); ++k) {
      const auto [start, end] = build->ranges[k];
      // Ranges are half open: [0, 2) and [2, 3) over three low actuators give two to the first
      // actuator and one to the second. An empty range is accepted and leaves a kept actuator
      // without low actuators.
      if (start > end || end > build->low_actuators.size()) {
        return std::unexpected(fmt::format("low actuator range [{}, {}) beyond {}", start, end,
                                           build->low_actuators.size()));
      }
      auto& lows = built[matched[k]];
      for (std::uint64_t i = start; i < end; ++i) {
        lows.push_back(build->low_actuators[i]);
        // Overwrites whatever kind the spec left in the low actuator, so that groups and handlers
        // are stored under the same key.
        lows.back().actuator.kind = specs[s]->target_kind();
      }
    }
    for (SpecModule& module : build->modules) {
      if (auto added = add_spec_module(model, std::move(module)); !added) return std::unexpected(added.error());
    }
  }
  return built;
}

/// Numbers the kept actuators and their low actuators in the scene's order, checks
/// each record and puts it in its group's force or constraint list.
std::expected<void, std::string> number_actuators(const Specs& specs, const Matching& matching,
                                                  std::map<std::uint64_t, std::vector<SpecLowActuator>>& built,
                                                  std::span<const vsd::Actuator> actuators,
                                                  const tarvensim_core::model::Model& model, Collected& collected) {
  // Sized by the scene, not by the kept actuators, so a dropped actuator can be looked up and
  // reads as nullopt.
  collected.apparent.descriptor_to_kept.assign(actuators.size(), std::nullopt);
  for (std::uint64_t a = 0; a < actuators.size(); ++a) {
    if (!matching.spec_of[a]) continue;
    const vsd::Actuator& actuator = actuators[a];
    const std::string label = actuator_label(actuator, a);
    const ActuatorTargetSpec& spec = *specs[*matching.spec_of[a]];
    // The kept index falls behind the descriptor index after a drop: if actuator 1 of three is
    // dropped, actuator 2 has a = 2 but p = 1.
    const std::uint64_t p = collected.apparent.actuators.size();
    const std::uint64_t low_start = collected.model.low_actuators.size();
    for (SpecLowActuator& low : built[a]) {
      const std::uint64_t i = collected.model.low_actuators.size();
      // All low actuators made from one actuator share its slot p, and thus read the same control
      // and activation.
      low.actuator.ctrl_index = p;
      auto constrained = is_constrained(low.actuator, low.params);
      if (!constrained) return std::unexpected(constrained.error());
      if (auto checked = check_record(low.params, label); !checked) return checked;
      // The group is created on first use, so `groups` stays empty for a model without low
      // actuators, which is what actuates_any_group tests.
      auto& group = collected.model.groups[low.actuator.kind];
      if (*constrained) {
        // The spec may still refuse the row after looking at the model. It is not given the
        // actuator's label, so the label is added to its message here.
        if (auto row = spec.check_constrained(low.actuator, low.params, model); !row) {
          return std::unexpected(fmt::format("{} (actuator {})", row.error(), label));
        }
        group.constraint_list.push_back(i);
      } else {
        group.force_list.push_back(i);
      }
      // The size read into i is still the size here, so the index already put in the group list is
      // the one this low actuator and its record now take.
      collected.model.low_actuators.push_back(low.actuator);
      collected.params.params.push_back(low.params);
    }
    // Only kept actuators reach this point, so a name shared with a dropped actuator is no
    // duplicate. Unnamed actuators get no index entry.
    if (actuator.name && !collected.apparent.name_index.emplace(*actuator.name, p).second) {
      return std::unexpected(fmt::format("Duplicate actuator name {} ", *actuator.name));
    }
    // Ranges and gear are copied from the scene descriptor, not from the low records. The low
    // actuators form one contiguous run: a start of 3 and a size of 5 now give a count of 2.
    collected.apparent.actuators.push_back({actuator.name, actuator.target, actuator.actuator_type, actuator.ctrlrange,
                                            actuator.forcerange, actuator.gear, low_start,
                                            collected.model.low_actuators.size() - low_start});
    collected.apparent.descriptor_to_kept[a] = p;
  }
  return {};
}

/// Per body, the joint actuators whose joint moves it.
std::expected<body_map::Body2Actuators, std::string> map_bodies(const apparent::ApparentActuatorSet& actuators,
                                                                const tarvensim_core::model::Model& model) {
  // The apparent model must already be in the store, since joint names are resolved through it.
  const auto& apparent_model = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  body_map::Body2ActuatorBuilder bodies;
  for (std::uint64_t p = 0; p < actuators.actuators.size(); ++p) {
    const auto* joint = std::get_if<vsd::JointTarget>(&actuators.actuators[p].target);
    if (!joint) continue;
    const auto named = apparent_model.joint_names.find(joint->value);
    // The order of the tests matters: the name must be found before its joint index is read, and
    // that index must be in range before the joint's link is.
    if (named == apparent_model.joint_names.end() || named->second >= apparent_model.joints.size() ||
        apparent_model.joints[named->second].link >= apparent_model.links.size()) {
      return std::unexpected(
          fmt::format("Actuator target joint {} not found in scene", tarven_utils::text::debug(joint->value)));
    }
    // The path runs from joint to link to body, and the value stored is the kept index p, not the
    // descriptor index. Several actuators on one joint are all added to its body.
    bodies.add(apparent_model.links[apparent_model.joints[named->second].link].body, p);
  }
  return std::move(bodies).finish();
}

// Takes the module by value, so the caller's object has been given up even when the insert is
// refused.
template <class M>
std::expected<void, std::string> add_module(tarvensim_core::model::Model& model, M module) {
  if (model.store().contains<M>()) {
    return std::unexpected(fmt::format("data already exists {}", tarven_utils::type_name<M>()));
  }
  model.add_module(std::move(module));
  return {};
}

/// The force and damping plug-ins, then each kind's constraint plug-in.
void register_plugins(const Specs& specs, tarvensim_core::model::Model& model) {
  using tarvensim_core::query::query;
  // Both plug-ins are registered whatever the scene holds, even when no actuator was kept.
  query<tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet&>(model.store_mut())
      .register_plugin(std::make_unique<low::pipeline::BuildExplicitActuatorForces>());
  query<tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePluginSet&>(model.store_mut())
      .register_plugin(std::make_unique<low::pipeline::BuildImplicitActuatorDamping>());
  for (const auto& spec : specs) {
    // Specs without matched actuators are asked too; a null result registers nothing for that
    // kind.
    if (auto plugin = spec->constraint_builder()) {
      query<tarvensim_core::pipeline::constraints::plugin::ConstraintPluginSet&>(model.store_mut())
          .register_plugin(std::move(plugin));
    }
  }
}

/// Dampratio dampers read the step's joint-space inertia; activations are updated
/// before the forces (early) or after the constraints are built (late), each stage
/// only when some actuator needs it.
void add_stages(std::span<const LowActuatorParams> params, tarvensim_hl::pipeline::Graph& graph) {
  using tarvensim_core::graph::stage_type;
  // Answered once from the model's records at build time, so a world's own parameter copy plays no
  // part in which stages exist. Records with kDynNone ask for neither stage.
  const auto needs_stage = [&](bool early) {
    return std::ranges::any_of(params, [&](const LowActuatorParams& record) {
      return record.dyntype != low::model::kDynNone && record.actearly == early;
    });
  };
  // Without this edge the dampers could be built before the step's inertia is computed.
  graph.add_dep<tarvensim_core::pipeline::implicit_damping_force::BuildImplicitDampingForce>(
      {stage_type<tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce>()});
  if (needs_stage(true)) {
    graph.add(low::activation::UpdateActivationEarly{}, {});
    // The early stage has no dependencies of its own, so this edge alone puts it ahead of the
    // forces. control_input returns the activation in place of the control, so without the edge a
    // force could still use the value from before the update.
    graph.add_dep<tarvensim_core::pipeline::explicit_force::BuildExplicitForce>(
        {stage_type<low::activation::UpdateActivationEarly>()});
  }
  if (needs_stage(false)) {
    graph.add(low::activation::UpdateActivation{}, {stage_type<tarvensim_core::pipeline::constraints::BuildConstraints>()});
  }
}

}  // namespace

// The vector is filled by push_back because a braced list copies its elements and unique_ptr
// cannot be copied. The order here is also the order in which specs build their modules and
// register constraint plug-ins.
ActuatorModelBuilder::ActuatorModelBuilder() : ActuatorModelBuilder([] {
  std::vector<std::unique_ptr<ActuatorTargetSpec>> specs;
  specs.push_back(std::make_unique<builtin::targets::joint::JointActuatorSpec>());
  specs.push_back(std::make_unique<builtin::targets::tendon::TendonActuatorSpec>());
  specs.push_back(std::make_unique<builtin::targets::adhesion::AdhesionActuatorSpec>());
  return specs;
}()) {}

ActuatorModelBuilder::ActuatorModelBuilder(std::vector<std::unique_ptr<ActuatorTargetSpec>> specs)
    : deps_{tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::linktree::CompileLinkTree>()},
      specs_(std::move(specs)) {
  // Reads the member, as the parameter has been moved from. A dependency named by two specs, or
  // equal to the link tree one already in the list, is kept once.
  for (const auto& spec : specs_) {
    for (const PluginDependency& dep : spec->deps()) {
      const bool known = std::ranges::any_of(deps_, [&](const PluginDependency& d) { return d.type_id == dep.type_id; });
      if (!known) deps_.push_back(dep);
    }
  }
}

BuildResult ActuatorModelBuilder::build(tarvensim_hl::vsd2model::BuildContext& context) {
  // The target specs serve this one build.
  const Specs specs = std::move(specs_);
  specs_.clear();
  const std::vector<vsd::Actuator> actuators = context.world.actuators;
  tarvensim_core::model::Model& model = context.model;

  Collected collected;
  if (auto handlers = collect_handlers(specs, collected.model); !handlers) return fail(handlers.error());
  auto matching = match_actuators(specs, actuators);
  if (!matching) return fail(matching.error());
  auto built = build_low_actuators(specs, *matching, actuators, model);
  if (!built) return fail(built.error());
  if (auto numbered = number_actuators(specs, *matching, *built, actuators, model, collected); !numbered) {
    return fail(numbered.error());
  }
  // Must run before collected.apparent is moved into the model below.
  auto bodies = map_bodies(collected.apparent, model);
  if (!bodies) return fail(bodies.error());
  // Copied because collected.params is moved away below, while add_stages still needs the records
  // afterwards.
  const std::vector<LowActuatorParams> params = collected.params.params;

  // LowActuatorModel declares copy operations and no move, so this std::move still runs its deep
  // copy. Each later insert runs only if the one before succeeded, so `added` ends up holding the
  // first error.
  auto added = add_module(model, std::move(collected.model));
  if (added) added = add_module(model, std::move(collected.params));
  if (added) added = add_module(model, std::move(collected.apparent));
  if (added) added = add_module(model, std::move(*bodies));
  if (!added) return fail(added.error());
  register_plugins(specs, model);
  add_stages(params, context.pipeline.step_graph);
  return {};
}

}  // namespace tarvensim_actuator::builder
