#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"

namespace tarvensim_tendon::low::pipeline {

/// Every `TendonDamper` as an implicit damper whose direction is the tendon's
/// node list (column vel_i, coefficient wᵢ).
class BuildTendonDamper final
    : public tarvensim_core::anyset::Storable<
          BuildTendonDamper, tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePlugin> {
public:
  /// Unless `disable_damping`.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  void build_implicit_damping_forces(
      tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const override;
  /// Puts the articulations of all nodes of a damped tendon in one island and
  /// one effective-mass group.
  void build_effective_mass_group(tarvensim_core::pipeline::union_::UnionContext& ctx) const override;
};

}  // namespace tarvensim_tendon::low::pipeline

TARVEN_TYPE_NAME(tarvensim_tendon::low::pipeline::BuildTendonDamper,
                 "tarvensim_tendon::low::pipeline::BuildTendonDamper");
