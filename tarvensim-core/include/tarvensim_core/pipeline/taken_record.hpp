#pragma once

#include <memory>
#include <utility>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"

namespace tarvensim_core::pipeline {

/// A scratch record taken out of the pipeline data for a scope, so that the code
/// of that scope (plug-ins among it) may use the pipeline data's store freely;
/// it goes back when the scope ends, also when the scope faults.
template <class T>
class TakenRecord {
public:
  /// Takes T out; faults with "Data not found: \"<T>\"" when it is absent.
  explicit TakenRecord(data::PipelineData& pipeline_data)
      : pipeline_data_(pipeline_data), object_(pipeline_data.data.template remove<T>()) {
    if (!object_) tarven_utils::fault("Data not found: " + anyset::quoted_type_name<T>());
    record_ = object_->as_any_mut().template downcast<T>();
    if (record_ == nullptr) {
      pipeline_data_.data.insert_boxed(std::move(object_));
      tarven_utils::fault("downcast failed");
    }
  }
  TakenRecord(const TakenRecord&) = delete;
  TakenRecord& operator=(const TakenRecord&) = delete;
  ~TakenRecord() { pipeline_data_.data.insert_boxed(std::move(object_)); }

  T& operator*() const { return *record_; }
  T* operator->() const { return record_; }

private:
  data::PipelineData& pipeline_data_;
  std::unique_ptr<data::AnyPipelineData> object_;
  T* record_ = nullptr;
};

}  // namespace tarvensim_core::pipeline
