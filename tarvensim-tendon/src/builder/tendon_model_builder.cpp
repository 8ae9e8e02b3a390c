/*
 * Turns the joint tendons of a scene into index-based records and hooks their work into the
 * simulation step. For each tendon, build calls convert, which resolves joint names to
 * degree-of-freedom nodes and then sorts friction, limit and spring settings into rows, explicit
 * springs or dampers. Records point to their tendon by index, so tendons must be converted in
 * scene order, each adding exactly one node list. The first error ends the compile step, before
 * the name table is added and any step work is registered. With at least one tendon,
 * register_step_work adds the plug-ins and the kinematics stage they depend on.
 */
#include "tarvensim_tendon/builder/tendon_model_builder.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/compile/force_model_check.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/vsd2model/build_context.hpp"
#include "tarvensim_hl/vsd2model/compile_error.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"
#include "tarvensim_tendon/low/pipeline/build_tendon_constraints.hpp"
#include "tarvensim_tendon/low/pipeline/build_tendon_damper.hpp"
#include "tarvensim_tendon/low/pipeline/build_tendon_spring_force.hpp"
#include "tarvensim_tendon/low/pipeline/update_tendon_kinematics.hpp"
#include "tarvensim_tendon/model/apparent_tendon_model.hpp"
#include "velkora_scene_descriptor/tendon.hpp"

namespace tarvensim_tendon::builder {

namespace {

namespace vsd = velkora_scene_descriptor;
namespace hl = tarvensim_hl;
using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::vsd2model::CompileError;
using tarvensim_hl::vsd2model::InvalidScene;

/// Weights at or below this magnitude never reach a row.
constexpr float kRowEntryThreshold = tarvensim_core::pipeline::constraints::buffer::UnilateralBuffer::kEntryThreshold;

// Returns the bare unexpected value, which converts to std::expected of whatever value type the
// caller returns, so one helper serves all the checks here.
std::unexpected<CompileError> refuse(std::string text) {
  return std::unexpected(CompileError(InvalidScene{std::move(text)}));
}

/// How a refused tendon is named in messages: `tendon "name"` or `tendon #index`.
std::string tendon_label(const vsd::tendon::JointTendon& tendon, std::uint64_t index) {
  return hl::compile::record_owner("tendon", tendon.name, index);
}

/// The tendon's nodes: one per joint (repeated joints summed), ascending by
/// velocity index.
std::expected<low::model::DofTendon, CompileError> tendon_nodes(
    const vsd::tendon::JointTendon& tendon, const std::string& label, const ApparentModel& apparent,
    const tarvensim_core::model::scene::LowPhyScene& scene) {
  low::model::DofTendon result;
  for (const vsd::tendon::JointTendonNode& node : tendon.joints) {
    const auto found = apparent.joint_names.find(node.joint_name);
    // A name counts as found only if its index lies inside the joint list; the next check also
    // requires a low-level joint inside the scene. All these cases give the same message, and the
    // indexing further down relies on them.
    const auto* joint = found == apparent.joint_names.end() || found->second >= apparent.joints.size()
                            ? nullptr
                            : &apparent.joints[found->second];
    if (joint == nullptr || !joint->low_joint || *joint->low_joint >= scene.joints.size()) {
      return refuse(fmt::format("Joint name '{}' not found in the model", node.joint_name));
    }
    if (joint->joint.type_ == vsd::multibody::joint::JointType::Ball) {
      return refuse("only 1-dof joint is supported in joint tendon");
    }
    // Checked before merging, so the message can name the joint with the bad weight; after the sum
    // it could no longer be told apart.
    if (!std::isfinite(node.weight)) {
      return refuse(fmt::format("Invalid weight of {}: joint '{}' has weight {}", label, node.joint_name,
                                tarven_utils::text::debug(node.weight)));
    }
    const auto& low = scene.joints[*joint->low_joint];
    // The velocity index identifies the joint, because a one-degree-of-freedom joint owns exactly
    // one. Naming the same joint with weights 0.5 and 0.25 leaves one node of weight 0.75, so the
    // Jacobian row has one entry per column. Weights 1 and −1 leave a node of weight 0, which
    // stays in the list but does not count in can_push.
    auto same = std::ranges::find(result.nodes, low.dof_vel_start, &low::model::DofTendonNode::dof_vel_index);
    if (same != result.nodes.end()) {
      same->weight += node.weight;
    } else {
      result.nodes.push_back({low.dof_pos_start, low.dof_vel_start, node.weight});
    }
  }
  // Scene order is arbitrary, while DofTendon promises ascending velocity indices. After the merge
  // no two keys are equal.
  std::ranges::stable_sort(result.nodes, {}, &low::model::DofTendonNode::dof_vel_index);
  return result;
}

/// Whether any merged weight would survive the row buffer's threshold.
bool can_push(const low::model::DofTendon& tendon) {
  // The comparison is strict and uses the magnitude, so negative weights count too. A tendon
  // without nodes yields false.
  return std::ranges::any_of(
      tendon.nodes, [](const low::model::DofTendonNode& n) { return std::fabs(n.weight) > kRowEntryThreshold; });
}

/// A limit model the step handles as an explicit penalty spring: no damping
/// and an impedance curve that stays at d0 ≈ 0.
bool is_degenerate(const vsd::force::ImpedanceSpring& force) {
  const auto& curve = force.impedance;
  // The curve counts as flat either because its two ends agree or because it is too narrow to
  // matter. With d0 = 0 and dmax = 0.9, a width of 0.01 is not flat and leads to a constraint row,
  // whereas a width of 0.0005 is flat and, without damping, leads to an explicit spring.
  const bool flat = std::fabs(curve.dmax - curve.d0) < 0.001f || curve.width < 0.001f;
  return force.spring.d <= 0.0f && std::fabs(curve.d0) < 0.001f && flat;
}

// Flattens the nested scene descriptor into the positional arguments of the low-level model;
// stiffness and damping come first, then the curve.
ConstraintForceModel impedance_model(const vsd::force::ImpedanceSpring& force) {
  const auto& curve = force.impedance;
  return ConstraintForceModel::impedance(force.spring.k, force.spring.d, curve.d0, curve.dmax, curve.width,
                                         curve.middle, curve.power);
}

/// [lower, upper] when lower ≤ upper (neither NaN).
std::expected<std::pair<float, float>, CompileError> checked_range(float lower, float upper) {
  // Equal bounds pass, so [0.1, 0.1] is a valid range, while [0.2, 0.1] is refused.
  if (!vsd::physics::Range::checked(lower, upper)) {
    return refuse(fmt::format("Range lower bound must be less than or equal to upper bound: [{}, {}]",
                              tarven_utils::text::debug(lower), tarven_utils::text::debug(upper)));
  }
  return std::pair{lower, upper};
}

/// The rest interval of a spring: `Automatic` [0, 0], `Fixed` x [x, x], `Range` [a, b].
std::expected<std::pair<float, float>, CompileError> rest_interval(const vsd::tendon::SpringLengthType& length) {
  // A single value always satisfies lower ≤ upper unless it is NaN, so passing it twice turns the
  // range check into a NaN check.
  if (const auto* fixed = std::get_if<vsd::tendon::Fixed>(&length)) return checked_range(fixed->value, fixed->value);
  if (const auto* range = std::get_if<vsd::tendon::RestRange>(&length)) {
    return checked_range(range->value.lower, range->value.upper);
  }
  return std::pair{0.0f, 0.0f};
}

/// Converts one scene tendon into the records of tendon `index`.
std::expected<void, CompileError> convert(const vsd::tendon::JointTendon& tendon, std::uint64_t index,
                                          const ApparentModel& apparent,
                                          const tarvensim_core::model::scene::LowPhyScene& scene,
                                          low::model::TendonModel& model) {
  // The caller must pass the index this tendon will get in dof_tendons, because every record below
  // stores it before the node list itself is appended. On an error, records already pushed stay in
  // the model, and build reports the failure.
  const std::string label = tendon_label(tendon, index);
  auto nodes = tendon_nodes(tendon, label, apparent, scene);
  if (!nodes) return std::unexpected(nodes.error());
  const bool pushable = can_push(*nodes);
  // Shared by length limits and damped dead bands, the two cases that end up as rows in
  // tendon_limits. The force model is checked first, so a tendon with both problems reports the
  // invalid model.
  const auto push_limit = [&](ConstraintForceModel force, float lower,
                              float upper) -> std::expected<void, CompileError> {
    if (auto checked = hl::compile::check_force_model(force, label); !checked) return checked;
    if (!pushable) return refuse(fmt::format("Failed to push tendon limit constraint: {}", label));
    model.tendon_limits.push_back({force, index, lower, upper});
    return {};
  };

  // A loss of zero or below creates no row, and the damping and impedance that go with it are then
  // not checked.
  if (tendon.frictionloss > 0.0f) {
    const auto& soft = tendon.friction_damping;
    for (const auto& [what, value] : {std::pair{"frictionloss", tendon.frictionloss},
                                      std::pair{"damping", soft.damping}, std::pair{"impedance", soft.impedance}}) {
      if (!std::isfinite(value)) {
        return refuse(fmt::format("Invalid friction loss of {}: {} must be finite, got {}", label, what,
                                  tarven_utils::text::debug(value)));
      }
    }
    // Only rows need a weight above the threshold. Springs and dampers further down are accepted
    // without this test.
    if (!pushable) return refuse(fmt::format("Failed to push tendon frictionloss constraint: {}", label));
    model.tendon_frictionloss_constraints.push_back({index, soft.damping, soft.impedance, tendon.frictionloss});
  }
  if (tendon.limit) {
    const auto range = checked_range(tendon.limit->lower, tendon.limit->upper);
    if (!range) return std::unexpected(range.error());
    const auto [lower, upper] = *range;
    const ConstraintForceModel force = impedance_model(tendon.limit_force);
    // A degenerate limit skips push_limit, since an explicit spring needs no row, but its force
    // model still has to pass the same check. Only its stiffness is kept, as its damping is not
    // positive.
    if (!is_degenerate(tendon.limit_force)) {
      if (auto pushed = push_limit(force, lower, upper); !pushed) return pushed;
    } else if (auto checked = hl::compile::check_force_model(force, label); !checked) {
      return checked;
    } else {
      model.tendon_limit_springs.push_back({index, lower, upper, tendon.limit_force.spring.k});
    }
  }
  if (tendon.spring) {
    const auto interval = rest_interval(tendon.spring_length);
    if (!interval) return std::unexpected(interval.error());
    const auto [lower, upper] = *interval;
    const auto [k, d] = *tendon.spring;
    // A damping that is not positive is unused (and may be NaN); what is used must be finite.
    const ConstraintForceModel force = ConstraintForceModel::force_spring(k, d > 0.0f ? d : 0.0f);
    if (auto checked = hl::compile::check_force_model(force, label); !checked) return checked;
    // With k = 50, a rest range [0.1, 0.3] becomes a row if d = 2 and an explicit limit spring if
    // d = 0. A fixed length 0.2 with k = 50 and d = 2 has no width and becomes a spring towards
    // 0.2 plus a separate damper of 2.
    if (upper - lower >= 1e-6f) {
      if (d > 0.0f) {
        if (auto pushed = push_limit(force, lower, upper); !pushed) return pushed;
      } else {
        model.tendon_limit_springs.push_back({index, lower, upper, k});
      }
    } else {
      // The two parts are independent: k = 0 with d > 0 gives a damper alone, and if neither is
      // positive the spring leaves no record. The lower bound serves as the target, which shifts
      // it by less than 1e-6 at most.
      if (k > 0.0f) model.tendon_springs.push_back({index, lower, k});
      if (d > 0.0f) model.tendon_dampers.push_back({index, d});
    }
  }
  // Appended last, once nothing can fail any more, so a refused tendon never adds a node list.
  // This is also the only place where the nodes are moved from.
  model.dof_tendons.push_back(std::move(*nodes));
  return {};
}

// Each plug-in goes into the set of its own force or constraint stage. The sets are fetched from
// the model's store, so they must already be there when this runs.
void register_step_work(tarvensim_core::model::Model& model, hl::pipeline::PipelineBuilder& pipelines) {
  namespace core = tarvensim_core::pipeline;
  using tarvensim_core::graph::stage_type;
  auto& store = model.store_mut();
  tarvensim_core::query::query<core::explicit_force::ExplicitForcePluginSet&>(store).register_plugin(
      std::make_unique<low::pipeline::BuildTendonSpringForce>());
  tarvensim_core::query::query<core::constraints::plugin::ConstraintPluginSet&>(store).register_plugin(
      std::make_unique<low::pipeline::BuildTendonConstraints>());
  tarvensim_core::query::query<core::implicit_damping_force::ImplicitDampingForcePluginSet&>(store).register_plugin(
      std::make_unique<low::pipeline::BuildTendonDamper>());
  // Tendon lengths and velocities come from the joint coordinates, so the stage waits for forward
  // kinematics.
  pipelines.step_graph.add(low::pipeline::UpdateTendonKinematics{}, {stage_type<core::forward::ForwardKinematic>()});
  // The same dependency is added to three existing stages. Without these edges the graph would not
  // order them after the tendon update, and limit rows or spring forces could be computed from the
  // lengths of the step before.
  const std::vector kinematics{stage_type<low::pipeline::UpdateTendonKinematics>()};
  pipelines.step_graph.add_dep<core::constraints::BuildConstraints>(kinematics);
  pipelines.step_graph.add_dep<core::implicit_damping_force::BuildImplicitDampingForce>(kinematics);
  pipelines.step_graph.add_dep<core::explicit_force::BuildExplicitForce>(kinematics);
}

}  // namespace

std::vector<hl::vsd2model::PluginDependency> TendonModelBuilder::deps() const {
  // tendon_nodes needs the joint names and the low-level joint indices, which must exist before
  // the first tendon is converted.
  return {hl::vsd2model::dependency_on<hl::compile::linktree::CompileLinkTree>()};
}

hl::vsd2model::BuildResult TendonModelBuilder::build(hl::vsd2model::BuildContext& context) {
  const auto& tendons = context.world.tendon_set.joint_tendons;
  // Added even for a scene without tendons, and before the scope below, which borrows it for
  // writing.
  context.model.add_module(low::model::TendonModel{});
  model::ApparentTendonModel names;
  std::expected<void, CompileError> result;
  // The scope hands out the joint names and the tendon records side by side, with the rest of the
  // model as a third argument from which the scene is read. The callback returns nothing, so an
  // error travels out through the captured result.
  context.model.module_scope_mut<ApparentModel, low::model::TendonModel>(
      [&](const ApparentModel& apparent, low::model::TendonModel& model, tarvensim_core::model::Model& rest) {
        const auto& scene =
            tarvensim_core::query::query<const tarvensim_core::model::scene::LowPhyScene&>(rest.store());
        for (std::uint64_t t = 0; t < tendons.size(); ++t) {
          result = convert(tendons[t], t, apparent, scene, model);
          if (!result) return;
          names.tendons.push_back({tendons[t].name, t});
          // With a repeated name the later tendon wins the lookup: two tendons both called "a" map
          // "a" to 1, while the list keeps both entries.
          if (tendons[t].name) names.name_to_index.insert_or_assign(*tendons[t].name, t);
        }
      });
  if (!result) return result;
  context.model.add_module(std::move(names));
  // A scene without tendons keeps its step graph and plug-in sets unchanged, so it pays nothing
  // per step.
  if (!tendons.empty()) register_step_work(context.model, context.pipeline);
  return {};
}

}  // namespace tarvensim_tendon::builder
