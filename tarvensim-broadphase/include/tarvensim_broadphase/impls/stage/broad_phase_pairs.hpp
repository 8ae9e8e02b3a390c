#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/plugin/any_data.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_broadphase::impls::stage {

/// The candidate collider pairs of the current step, (smaller, larger) and each at
/// most once, in the order the algorithm found them. Per-thread pipeline data; a
/// copy lives in the world's data while `report_flags.pairs` is set.
class BroadPhasePairs final
    : public tarvensim_core::anyset::Storable<BroadPhasePairs, tarvensim_core::data::AnyPipelineData>,
      public tarvensim_core::anyset::Storable<BroadPhasePairs, tarvensim_core::plugin::AnyData> {
public:
  std::vector<tarvensim_core::utils::OrderedPair> pairs;
};

}  // namespace tarvensim_broadphase::impls::stage

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::stage::BroadPhasePairs,
                 "tarvensim_broadphase::impls::stage::BroadPhasePairs");
