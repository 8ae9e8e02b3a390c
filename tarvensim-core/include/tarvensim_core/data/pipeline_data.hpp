#pragma once

#include <cstdint>
#include <optional>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/mem/object/reset.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::data {

/// Scratch records of the steps a thread runs (constraint buffers, island
/// hierarchies, contact work areas, ...), at most one per type. Kept in the
/// thread's object pools and taken for one step at a time; the records keep their
/// contents and allocations from step to step and are prepared again whenever the
/// pipeline data is taken for a model of another identity.
class PipelineData {
public:
  /// The pipeline data returned to `pools` last (or a new empty one), prepared for
  /// `model`: when its `model_uid` differs from the model's `ModelUid`, every
  /// record's `prepare_for_model` runs in store order and `model_uid` becomes the
  /// model's. Faults with "Data not found: ..." when the model has no `ModelUid`.
  /// Dropping the guard returns the object to `pools`.
  static tarven_utils::mem::object::Guard<PipelineData> take(tarven_utils::mem::object::ObjectPoolsCell& pools,
                                                             const model::Model& model);

  /// The T record, inserted with its default value when absent (a present record
  /// keeps its contents). The lookup inline, the insertion out of line: a record's
  /// default value built in the caller's frame (some are kilobytes) gave every call,
  /// present record or not, the frame's set-up and its saved registers.
  template <class T>
  T& ensure() {
    if (T* present = data.try_get_mut<T>()) return *present;
    return insert_default<T>();
  }

  /// Identity of the model the records were last prepared for; none for a new object.
  std::optional<std::uint64_t> model_uid;
  anyset::AnySet<AnyPipelineData> data;

private:
  /// The T record inserted with its default value (T absent).
  template <class T>
  [[gnu::noinline, gnu::cold]] T& insert_default() {
    data.insert(T{});
    return *data.try_get_mut<T>();
  }
};

}  // namespace tarvensim_core::data

/// Taking pipeline data from the pools keeps its records: they persist across
/// steps, and a change of model is handled by `PipelineData::take`.
template <>
struct tarven_utils::mem::object::ResetTraits<tarvensim_core::data::PipelineData> {
  static void reset(tarvensim_core::data::PipelineData&) {}
};
