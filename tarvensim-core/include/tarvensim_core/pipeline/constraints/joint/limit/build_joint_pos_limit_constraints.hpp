#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

/// Joint limits as one-sided constraint rows (every limit that is not
/// force-handled).
///
/// One-DOF limit: violation e = q − lower (below the range) or q − upper (above
///   it); a `Hard` row only while the joint keeps moving further out (v e > 0).
///   Jacobian J = e_dof. Impulse λ ∈ [0, ∞) below the range, (−∞, 0] above it.
/// Cone limit of a spherical joint (rotation angle a about axis n, limit L):
///   e = a − L (or a + L below −L), J = n over the joint's three DOFs.
/// Row parameters from `ranged_force(force, bounds, safty_damping_clamp, e, v, h)`;
/// the warm start is the impulse solved the last time the limit was active
/// (`JointLimitData`).
class BuildJointPosLimitConstraints final
    : public anyset::Storable<BuildJointPosLimitConstraints, plugin::ConstraintPlugin> {
public:
  /// "joint_limit".
  std::string_view name() const override;
  /// Unless `disable_limit`, while the model limits some joint.
  bool is_active(const model::Model& model) const override;
  /// A joint limit couples nothing.
  void build_constraint_island(union_::UnionContext& ctx) const override;
  /// Marks every limit inactive, then pushes a row for each violated one and
  /// marks it active. A row that would have no entry faults with "The jacobian
  /// must be valid".
  void build_constraints(plugin::ConstraintBuildContext& ctx) const override;
  /// Stores each row's solved impulse into its limit's state, pairing the rows in
  /// order with the active states (one-DOF limits first, then cone limits).
  void post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_core::pipeline::constraints::joint::limit

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::joint::limit::BuildJointPosLimitConstraints,
                 "tarvensim_core::pipeline::constraints::joint::limit::BuildJointPosLimitConstraints");
