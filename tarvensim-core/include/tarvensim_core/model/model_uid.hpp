#pragma once

#include <atomic>
#include <cstdint>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model {

/// The process-wide source of model identities. Starts at 1; nothing but
/// `ModelUid::draw` reads it.
extern std::atomic<std::uint64_t> NEXT_MODEL_UID;

/// Identity of a model's current content, kept as a module of the model. Per-
/// thread scratch prepared for one identity is prepared again for another, so the
/// identity is renewed whenever modules are added or put back and when a model
/// is copied.
class ModelUid final : public anyset::Storable<ModelUid, plugin::Module> {
public:
  explicit ModelUid(std::uint64_t value) : value(value) {}

  /// A uid never drawn before in this process: fetch-and-add on the counter.
  /// Relaxed ordering suffices, only the uniqueness of the values matters.
  static ModelUid draw();

  std::uint64_t value;
};

}  // namespace tarvensim_core::model

TARVEN_TYPE_NAME(tarvensim_core::model::ModelUid, "tarvensim_core::model::ModelUid");
