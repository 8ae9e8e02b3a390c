#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"

namespace tarvensim_core::pipeline::explicit_force {

/// The forces known before the constraint solve, per degree of freedom, gathered
/// anew every step by `BuildExplicitForce` in the thread's pipeline data.
class ExplicitForceData final : public anyset::Storable<ExplicitForceData, data::AnyPipelineData> {
public:
  /// Generalized forces of force-type terms (absolute springs, force-spring limits, ...).
  std::vector<float> forces;
  /// Terms whose gains are per unit of effective mass (mass-relative springs,
  /// acceleration-spring limits, ...).
  std::vector<float> accelerations;
};

}  // namespace tarvensim_core::pipeline::explicit_force

TARVEN_TYPE_NAME(tarvensim_core::pipeline::explicit_force::ExplicitForceData,
                 "tarvensim_core::pipeline::explicit_force::ExplicitForceData");
