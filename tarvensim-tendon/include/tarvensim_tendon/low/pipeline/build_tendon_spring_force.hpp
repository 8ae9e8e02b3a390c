#pragma once

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin.hpp"

namespace tarvensim_tendon::low::pipeline {

/// The explicit tendon forces, each f applied along the tendon
/// (force[vel_i] += f·wᵢ):
///   `TendonSpring`       f = k·(target − L);
///   `TendonLimitSpring`  f = k·(lower − L) below, k·(upper − L) above, nothing
///                        inside; skipped while `disable_limit` is set.
class BuildTendonSpringForce final
    : public tarvensim_core::anyset::Storable<BuildTendonSpringForce,
                                              tarvensim_core::pipeline::explicit_force::ExplicitForcePlugin> {
public:
  /// "tendon".
  std::string_view name() const override;
  /// Always.
  bool is_active(const tarvensim_core::model::Model& model) const override;
  void build_explicit_forces(const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const override;
};

}  // namespace tarvensim_tendon::low::pipeline

TARVEN_TYPE_NAME(tarvensim_tendon::low::pipeline::BuildTendonSpringForce,
                 "tarvensim_tendon::low::pipeline::BuildTendonSpringForce");
