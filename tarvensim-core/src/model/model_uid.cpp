/*
 * Numbers models from 1 upward; relaxed ordering suffices because uniqueness needs only an atomic
 * increment.
 */
#include "tarvensim_core/model/model_uid.hpp"

namespace tarvensim_core::model {

std::atomic<std::uint64_t> NEXT_MODEL_UID{1};

ModelUid ModelUid::draw() { return ModelUid(NEXT_MODEL_UID.fetch_add(1, std::memory_order_relaxed)); }

}  // namespace tarvensim_core::model
