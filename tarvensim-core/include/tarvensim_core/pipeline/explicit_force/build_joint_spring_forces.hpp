#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"

namespace tarvensim_core::pipeline::explicit_force {

/// Joint springs: for every `DofSpring` of the scene, with q its position,
///   τ[dof] += k (q_target − q)
/// into `accelerations` when the stiffness is per unit of effective mass, else
/// into `forces`. Spring damping is not applied here (joint damping is implicit).
class BuildJointSpringForces final : public anyset::Storable<BuildJointSpringForces, ExplicitForcePlugin> {
public:
  /// "joint_spring_damper".
  std::string_view name() const override;
  /// Always true.
  bool is_active(const model::Model& model) const override;
  /// Faults when a spring's position index lies outside the world's positions or
  /// its degree of freedom outside the arrays, before adding anything.
  void build_explicit_forces(const ExplicitForceContext& ctx) const override;
};

}  // namespace tarvensim_core::pipeline::explicit_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::explicit_force::BuildJointSpringForces,
                 "tarvensim_core::pipeline::explicit_force::BuildJointSpringForces");
