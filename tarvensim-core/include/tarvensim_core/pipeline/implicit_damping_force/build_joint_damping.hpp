#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

/// Absolute viscous joint damping, treated implicitly: every degree of freedom
/// of a joint with damping d > 0 gets the row J = e_dof with value d, so that
/// the solver steps M v⁺ = M v + h τ − h d v⁺, i.e. v⁺ = (M v + h τ)/(M + h d).
class BuildJointDamping final : public anyset::Storable<BuildJointDamping, ImplicitDampingForcePlugin> {
public:
  /// "joint_damping".
  std::string_view name() const override;
  /// Unless `disable_damping`; a model without `Options` faults naming the type.
  bool is_active(const model::Model& model) const override;
  void build_implicit_damping_forces(ImplicitDampingContext& ctx) const override;
  /// A joint's rows stay inside its articulation: nothing to unite.
  void build_effective_mass_group(union_::UnionContext& ctx) const override;
};

}  // namespace tarvensim_core::pipeline::implicit_damping_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::implicit_damping_force::BuildJointDamping,
                 "tarvensim_core::pipeline::implicit_damping_force::BuildJointDamping");
