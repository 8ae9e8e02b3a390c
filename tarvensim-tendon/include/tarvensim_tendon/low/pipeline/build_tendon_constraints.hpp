#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_tendon::low::pipeline {

/// Tendon limit and friction-loss rows in the unilateral buffer; every row's
/// Jacobian is the tendon's node list.
///
/// Limit       only while L is outside [lower, upper]; b the violated bound:
///             `ranged_force(limit_force, (0, ∞) below | (−∞, 0) above, no clamp,
///             L − b, L̇, h)`.
/// Friction    every step: λ ∈ [−F h, F h]; with damping c > 0 and impedance
///             z ≥ 0 soft: diag_scale = (1 − z)/(z + h c) + 1,
///             bias = −z L̇/(z + h c).
///
/// Rows start from their slot's last solved impulse.
class BuildTendonConstraints final
    : public tarvensim_core::anyset::Storable<BuildTendonConstraints,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  /// "tendon".
  std::string_view name() const override;
  /// Unless both `disable_frictionloss` and `disable_limit`.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// Joins the islands of every limited (violated or not) and every
  /// friction-loss tendon's degrees of freedom.
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
  void build_constraints(tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext& ctx) const override;
  /// The n-th pushed slot (limits, then friction) takes the n-th row's impulse.
  void post_constraint_solved(
      tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_tendon::low::pipeline

TARVEN_TYPE_NAME(tarvensim_tendon::low::pipeline::BuildTendonConstraints,
                 "tarvensim_tendon::low::pipeline::BuildTendonConstraints");
