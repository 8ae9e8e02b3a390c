#pragma once

#include <cstdint>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_broadphase::impls::stage {

/// A world's identity for the per-thread broad-phase caches: drawn from a
/// process-wide counter and never reused. A copy of a world's data is another
/// world, so copying draws a fresh id.
class BroadPhaseWorldKey final
    : public tarvensim_core::anyset::Storable<BroadPhaseWorldKey, tarvensim_core::plugin::AnyData> {
public:
  BroadPhaseWorldKey();
  BroadPhaseWorldKey(const BroadPhaseWorldKey&);
  BroadPhaseWorldKey& operator=(const BroadPhaseWorldKey&) = delete;

  std::uint64_t id() const { return id_; }

private:
  std::uint64_t id_;
};

}  // namespace tarvensim_broadphase::impls::stage

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::stage::BroadPhaseWorldKey,
                 "tarvensim_broadphase::impls::stage::BroadPhaseWorldKey");
