#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_equality::low::constraint {

/// The equality constraints of `EqualityModel` as bilateral rows, connects first,
/// then welds, then joint couplings, each in model order:
///
/// Connect    3 rows, e_k · (p_b − p_a) for k = x, y, z, p = T·anchor the two
///            world points; error (p_b − p_a)_k, velocity (u_b − u_a)_k with u the
///            points' velocities.
/// Weld       the connect's 3 rows at the weld points, then 3 rotational rows:
///            with q_t = q_a ⊗ relative_rotation (the orientation b is held at),
///            error s·vec(conj(q_b) ⊗ q_t), velocity
///            s·vec(½·conj(q_b) ⊗ (ω_a − ω_b, 0) ⊗ q_t), s = torque_scale.
/// Joint      one row {a: 1, b: −σ}: error x_a − Σ c_i·x_bⁱ (x = position − reference),
///            σ = Σ i·c_i·x_bⁱ⁻¹ the slope, velocity ẋ_a − σ·ẋ_b; without joint b,
///            row {a: 1}, error x_a − c0.
///
/// Row parameters come from `RowForceModel`; every row starts from the impulse its
/// slot kept from the last step it was built (the warm start), and the solved
/// impulses are stored back. A mocap end has no degrees of freedom and counts as at
/// rest; a constraint with no moving end adds no rows.
class BuildEqualityConstraints final
    : public tarvensim_core::anyset::Storable<BuildEqualityConstraints,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  /// "equality".
  std::string_view name() const override;
  /// The model's `enabled` flag.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// Unites the links of every active connect and weld between two moving links and
  /// the links of every active two-joint coupling (from the model's records).
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
  void build_constraints(tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext& ctx) const override;
  /// Hands the n-th solved row of the plug-in's range to the n-th pushed slot
  /// (connect slots, weld slots, then joint slots).
  void post_constraint_solved(
      tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_equality::low::constraint

TARVEN_TYPE_NAME(tarvensim_equality::low::constraint::BuildEqualityConstraints,
                 "tarvensim_equality::low::constraint::BuildEqualityConstraints");
