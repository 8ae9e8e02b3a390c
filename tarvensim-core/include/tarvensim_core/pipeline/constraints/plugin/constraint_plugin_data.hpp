#pragma once

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"

namespace tarvensim_core::pipeline::constraints::plugin {

/// Which constraint plug-ins are active in the current step and which buffer rows
/// each contributed: plug-in i owns rows offsets[i] … offsets[i + 1] − 1 of each
/// kind. Filled by `BuildConstraints`, read by `SolveConstraints`.
class ConstraintPluginData final : public anyset::Storable<ConstraintPluginData, data::AnyPipelineData> {
public:
  /// Both offset arrays become (number of constraint plug-ins + 1) zeros and the
  /// active flags one false per plug-in. A model without the constraint plug-in
  /// set faults naming the type.
  void prepare_for_model(const model::Model& model) override;

  std::vector<std::uint64_t> unilateral_row_offsets;
  std::vector<std::uint64_t> equality_row_offsets;
  /// Per plug-in, its `is_active` for the model (asked once per step: it depends
  /// on the model only).
  std::vector<std::uint8_t> active;
};

}  // namespace tarvensim_core::pipeline::constraints::plugin

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::plugin::ConstraintPluginData,
                 "tarvensim_core::pipeline::constraints::plugin::ConstraintPluginData");
