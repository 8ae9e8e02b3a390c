/*
 * Converts actuators that target a joint or a floating base, apart from adhesion ones, into low
 * actuators. A joint target gives one low actuator; a floating base is split into a translation
 * half and a rotation half, and a half with too little gear is dropped. Names are resolved through
 * the apparent model to joints of the low scene, and the first failure ends the whole build with
 * an error. The range stored per source actuator tells which low actuators came from it.
 */
#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator_math.hpp"
#include "tarvensim_actuator/builtin/targets/joint/low_actuator_params.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

namespace vsd = velkora_scene_descriptor::actuator;
using tarvensim_core::model::scene::LowPhyScene;
using tarvensim_hl::model::apparent::ApparentModel;

namespace {

/// A floating-base half is kept when one of its gear components exceeds this
/// (signed: negative components do not count).
constexpr float kGearThreshold = 0.0001f;

/// Index of the joint's first degree of freedom on the diagonal of its
/// articulation's dense m × m block: offset + d · m + d.
std::expected<std::uint64_t, std::string> mass_inertia_index(const LowPhyScene& scene, std::uint64_t joint) {
  if (joint >= scene.joints.joints.size()) return std::unexpected(fmt::format("joint {} is not in the scene", joint));
  const auto& low = scene.joints.joints[joint];
  const auto& articulations = scene.articulations;
  // The link leads to its articulation through two tables, and the second check reads the first
  // table, so the order of the tests matters.
  if (low.link >= articulations.link_articulation.size() ||
      articulations.link_articulation[low.link] >= articulations.articulations.size()) {
    return std::unexpected(fmt::format("joint {} has no articulation", joint));
  }
  const auto& articulation = articulations.articulations[articulations.link_articulation[low.link]];
  // dof_vel_start counts over the whole scene, while the block is indexed from the articulation's
  // own first degree of freedom.
  const std::uint64_t d = low.dof_vel_start - articulation.dof_start;
  const std::uint64_t m = articulation.dof_count;
  // With an offset of 100, m = 6 and d = 2 the index is 100 + 12 + 2 = 114.
  return articulation.mass_matrix_offset + d * m + d;
}

/// The low actuator of one joint with its record (gear from `gear_offset`).
std::expected<builder::SpecLowActuator, std::string> joint_low_actuator(const vsd::Actuator& actuator,
                                                                        std::uint64_t gear_offset, std::uint64_t joint,
                                                                        std::uint64_t ctrl_index,
                                                                        const LowPhyScene& scene) {
  auto built = get_low_actuator_params(actuator, gear_offset);
  if (!built) return std::unexpected(built.error());
  builder::SpecLowActuator low;
  low.params = built->params;
  low.actuator.dampratio = built->dampratio;
  low.actuator.target_index = joint;
  low.actuator.ctrl_index = ctrl_index;
  // The index is resolved once here, so that joint_damping can read the mass directly. It stops
  // with a fault when a ratio is set and the index is missing.
  if (built->dampratio) {
    auto index = mass_inertia_index(scene, joint);
    if (!index) return std::unexpected(index.error());
    low.actuator.mass_inertia_index = *index;
  }
  return low;
}

bool any_gear_above_threshold(const low::model::LowActuatorParams& params) {
  return params.gear[0] > kGearThreshold || params.gear[1] > kGearThreshold || params.gear[2] > kGearThreshold;
}

}  // namespace

low::model::TargetKind JointActuatorSpec::target_kind() const {
  return low::model::target_kind_of<JointActuatorSpec>();
}

// The build looks up names in the ApparentModel and joints in the LowPhyScene, so both must be in
// the model's store before it runs.
std::vector<tarvensim_hl::vsd2model::PluginDependency> JointActuatorSpec::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::linktree::CompileLinkTree>()};
}

std::unique_ptr<tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> JointActuatorSpec::constraint_builder()
    const {
  return std::make_unique<JointActuatorConstraint>();
}

std::unique_ptr<low::model::BuildActuatorForce> JointActuatorSpec::force_builder() const {
  return std::make_unique<JointActuatorForceBuilder>();
}

// Adhesion is excluded whatever its target. The build relies on the target being one of these two
// kinds: what is not a JointTarget is read as a FloatingBase with std::get.
bool JointActuatorSpec::matches(const vsd::Actuator& actuator) const {
  const bool joint_like = std::holds_alternative<vsd::FloatingBase>(actuator.target) ||
                          std::holds_alternative<vsd::JointTarget>(actuator.target);
  return joint_like && !std::holds_alternative<vsd::Adhesion>(actuator.actuator_type);
}

std::expected<builder::SpecBuild, std::string> JointActuatorSpec::build_low_actuators(
    std::span<const std::uint64_t> matched, std::span<const vsd::Actuator> actuators,
    const tarvensim_core::model::Model& model) const {
  const auto& apparent = model.store().get<ApparentModel>();
  const auto& scene = model.store().get<LowPhyScene>();
  builder::SpecBuild build;
  for (const std::uint64_t index : matched) {
    const vsd::Actuator& actuator = actuators[index];
    const std::uint64_t start = build.low_actuators.size();
    if (const auto* target = std::get_if<vsd::JointTarget>(&actuator.target)) {
      const auto named = apparent.joint_names.find(target->value);
      // The tests run from left to right: the iterator is read after the end check, and the joint
      // after the bounds check. A joint without a low joint is reported as not found too.
      if (named == apparent.joint_names.end() || named->second >= apparent.joints.size() ||
          !apparent.joints[named->second].low_joint) {
        return std::unexpected(fmt::format("Joint name: '{}' not found in the model", target->value));
      }
      // The low joint index differs from the apparent one: named->second counts apparent joints,
      // while target_index must point into the scene's joints.
      auto low = joint_low_actuator(actuator, 0, *apparent.joints[named->second].low_joint, index, scene);
      if (!low) return std::unexpected(low.error());
      build.low_actuators.push_back(std::move(*low));
    } else {
      const auto& base_name = std::get<vsd::FloatingBase>(actuator.target).value;
      const auto named = apparent.floating_base_names.find(base_name);
      if (named == apparent.floating_base_names.end() || named->second >= apparent.floating_bases.size() ||
          !apparent.floating_bases[named->second].low_joint) {
        return std::unexpected(std::string("invalid floatingbase name"));
      }
      // The base is driven through two neighbouring low joints: translation at `base` and rotation
      // at `base + 1`. The halves take their gear from offsets 0 and 3.
      const std::uint64_t base = *apparent.floating_bases[named->second].low_joint;
      auto translation = joint_low_actuator(actuator, 0, base, index, scene);
      if (!translation) return std::unexpected(translation.error());
      auto rotation = joint_low_actuator(actuator, 3, base + 1, index, scene);
      // Both halves are built before either is stored, so an error in one fails the build even if
      // its gear would have had it dropped.
      if (!rotation) return std::unexpected(rotation.error());
      if (any_gear_above_threshold(translation->params)) build.low_actuators.push_back(std::move(*translation));
      // The halves carry the same ctrl_index, so one control drives both, while each has its own
      // record and is clamped on its own.
      if (any_gear_above_threshold(rotation->params)) build.low_actuators.push_back(std::move(*rotation));
    }
    // The range is half-open and can be empty. Starting at 4, a base that keeps both halves gives
    // (4, 6), and one that keeps neither gives (4, 4), so there is still one range per matched
    // actuator.
    build.ranges.emplace_back(start, build.low_actuators.size());
  }
  // No module is added, since target_index points straight at a joint of the scene.
  return build;
}

// Refuses an actuator whose gear would leave its constraint row empty. Without this check, the row
// would simply be skipped at run time and the actuator would have no effect.
std::expected<void, std::string> JointActuatorSpec::check_constrained(const low::model::LowActuator& actuator,
                                                                      const low::model::LowActuatorParams& params,
                                                                      const tarvensim_core::model::Model& model) const {
  const auto& scene = model.store().get<LowPhyScene>();
  if (actuator.target_index >= scene.joints.joints.size()) {
    return std::unexpected(fmt::format("joint {} is not in the scene", actuator.target_index));
  }
  const std::uint64_t n = actuated_dof_count(scene.joints.joints[actuator.target_index]);
  for (std::uint64_t k = 0; k < n; ++k) {
    // One component of sufficient magnitude is enough, whatever its sign. The limit has to agree
    // with the entry threshold of the constraint buffer, which has_row tests against.
    if (std::fabs(params.gear[k]) > 1e-4f) return {};
  }
  return std::unexpected(std::string("Failed to push joint implicit actuator constraint"));
}

}  // namespace tarvensim_actuator::builtin::targets::joint
