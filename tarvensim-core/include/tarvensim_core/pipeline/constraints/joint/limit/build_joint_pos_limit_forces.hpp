#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

/// Joint limits whose force model is an undamped spring (`is_force_handled`),
/// applied as explicit forces: with violation e and velocity v,
///
///   f = −k e − c v                                   (one-DOF limit, on its DOF)
///   f = (−k e − c ω·axis) axis,  e = angle ∓ limit   (spherical cone limit, on its three DOFs)
///
/// into `forces` for a `ForceSpring` model, into `accelerations` otherwise.
class BuildJointPosLimitForces final
    : public anyset::Storable<BuildJointPosLimitForces, explicit_force::ExplicitForcePlugin> {
public:
  /// "joint_limit".
  std::string_view name() const override;
  /// Unless `disable_limit`, while the model limits some joint.
  bool is_active(const model::Model& model) const override;
  void build_explicit_forces(const explicit_force::ExplicitForceContext& ctx) const override;
};

}  // namespace tarvensim_core::pipeline::constraints::joint::limit

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::joint::limit::BuildJointPosLimitForces,
                 "tarvensim_core::pipeline::constraints::joint::limit::BuildJointPosLimitForces");
