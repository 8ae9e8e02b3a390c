#pragma once

#include "tarvensim_core/anyset/taken_entry.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"

namespace tarvensim_core::pipeline {

/// A scratch record taken out of the pipeline data for a scope, so that the code
/// of that scope (plug-ins among it) may use the pipeline data's store freely;
/// it goes back when the scope ends, also when the scope faults.
template <class T>
class TakenRecord : public anyset::TakenEntry<T, data::AnyPipelineData> {
public:
  /// Takes T out; faults with "Data not found: \"<T>\"" when it is absent.
  explicit TakenRecord(data::PipelineData& pipeline_data)
      : anyset::TakenEntry<T, data::AnyPipelineData>(pipeline_data.data) {}
};

}  // namespace tarvensim_core::pipeline
