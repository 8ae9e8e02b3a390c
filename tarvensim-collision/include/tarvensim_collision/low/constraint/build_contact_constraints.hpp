#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_collision::low::constraint {

/// Contacts as unilateral rows of the impulse solver, per active contact:
///
/// Normal row     u = n, measures n · (v_B(q) − v_A(p)) with p the contact point
///                and q = p + n·d on B's side; λ ∈ [0, ∞), parameters from
///                `ranged_force(model, [0, ∞), safty_damping_clamp, d, v_n, h)`.
///                A normal row the buffer refuses (no entry above 1e-4) drops the
///                contact's other rows too.
/// Friction rows  u = t per friction axis, same points; bounded by μ·λ_normal,
///                each of n > 2 rows by μ·λ_normal·tan(π/2n), so that the n rows
///                circumscribe the Coulomb circle as the two rows' square does
///                (bounciness 0, diag_scale 1, compliance 0.001, bias 0). With the
///                contact model's `surface_velocity` on, a link with a moving
///                surface entry for the contact (a conveyor) adds direction · t
///                at each driving degree of freedom: the row then measures the
///                slip against the moving surface.
/// Torsional row  about n, and rolling rows about each rolling axis: measure
///                a · (ω_A − ω_B), bounded like friction rows (the rolling
///                rows by the same share as the friction rows).
///
/// The step's surface velocities are consumed: `surface_vels` is left empty.
///
/// Every row starts from the impulse solved last step under (pair, feature id,
/// local axis) — the warm start — and its solved impulse is stored back under
/// that key after the solve.
class BuildContactConstraints final
    : public tarvensim_core::anyset::Storable<BuildContactConstraints,
                                              tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin> {
public:
  /// "contact".
  std::string_view name() const override;
  /// Unless `disable_constraints` or `disable_contacts`.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  /// Unites the articulations of every contact (active or not) between two
  /// dynamic links.
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
  void build_constraints(tarvensim_core::pipeline::constraints::plugin::ConstraintBuildContext& ctx) const override;
  /// Rewrites `solved_impulses` with the solved impulse of every row pushed this
  /// step.
  void post_constraint_solved(tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext& ctx) const override;
};

}  // namespace tarvensim_collision::low::constraint

TARVEN_TYPE_NAME(tarvensim_collision::low::constraint::BuildContactConstraints,
                 "tarvensim_collision::low::constraint::BuildContactConstraints");
