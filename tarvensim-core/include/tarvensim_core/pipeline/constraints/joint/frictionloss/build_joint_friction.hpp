#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_core::pipeline::constraints::joint::frictionloss {

/// Dry friction of joint motion ("friction loss"): for every degree of freedom
/// of a joint with friction loss F > 0, a two-sided row
///
///   J = e_dof,   λ ∈ [−F h, F h]
///
/// that stops the joint while the impulse needed stays within F h. With joint
/// friction damping b > 0 and impedance z ≥ 0 the row is soft:
///   diag_scale = (1 − z)/(z + h b) + 1,   bias = −z v/(z + h b).
/// The warm start is the DOF's impulse of its last active step (`FrictionLossLambdas`).
class BuildJointFriction final : public anyset::Storable<BuildJointFriction, plugin::ConstraintPlugin> {
public:
  /// "joint_friction".
  std::string_view name() const override;
  /// Unless `disable_frictionloss`.
  bool is_active(const model::Model& model) const override;
  /// Joint friction couples nothing.
  void build_constraint_island(union_::UnionContext& ctx) const override;
  /// One row per degree of freedom of every joint with positive friction loss
  /// (the world's `JointFrictionLosses` when it overrides them), its state
  /// active; the other joints' states inactive.
  void build_constraints(plugin::ConstraintBuildContext& ctx) const override;
  /// Stores each row's solved impulse into its degree of freedom's state.
  void post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_core::pipeline::constraints::joint::frictionloss

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::joint::frictionloss::BuildJointFriction,
                 "tarvensim_core::pipeline::constraints::joint::frictionloss::BuildJointFriction");
