#pragma once

#include <memory>

#include "tarven_utils/any.hpp"
#include "tarvensim_core/anyset/type_id.hpp"

namespace tarvensim_core::model {
class Model;
}

namespace tarvensim_core::data {

/// A per-thread scratch record of `PipelineData`: the value interface of its
/// store. Concrete records derive from `anyset::Storable<Record, AnyPipelineData>`
/// and override `prepare_for_model` when they are sized for a particular model.
class AnyPipelineData : public tarven_utils::any::AsAny {
public:
  virtual anyset::TypeId type_id() const = 0;
  virtual std::unique_ptr<AnyPipelineData> clone_box() const = 0;

  /// Readies the record for steps of `model`; called whenever the pipeline data is
  /// taken for a model other than the last. Most records need nothing.
  virtual void prepare_for_model(const model::Model& model) { (void)model; }
};

}  // namespace tarvensim_core::data
