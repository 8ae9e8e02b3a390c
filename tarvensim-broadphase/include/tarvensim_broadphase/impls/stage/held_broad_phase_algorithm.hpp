#pragma once

#include "tarven_utils/type_name.hpp"
#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"

namespace tarvensim_broadphase::impls::stage {

/// The model's broad-phase algorithm as this thread's runs hold it, kept from step
/// to step: a step compares generations and copies the model's pointer (under its
/// lock) only after a replacement, instead of locking and counting a reference on
/// lines every stepping thread writes. A replaced algorithm so lives on until the
/// next step of each thread that held it, or until its pipeline data turns to
/// another model.
class HeldBroadPhaseAlgorithm final
    : public tarvensim_core::anyset::Storable<HeldBroadPhaseAlgorithm, tarvensim_core::data::AnyPipelineData> {
public:
  /// The algorithm of `source`'s current generation, held until the next call.
  const broad_phase::ExecuteBroadPhase& current(const model::BroadPhaseAlgorithm& source) {
    if (held_.generation != source.generation()) held_ = source.installed();
    return *held_.algorithm;
  }
  void prepare_for_model(const tarvensim_core::model::Model&) override { held_ = {}; }

private:
  model::BroadPhaseAlgorithm::Installed held_;
};

}  // namespace tarvensim_broadphase::impls::stage

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::stage::HeldBroadPhaseAlgorithm,
                 "tarvensim_broadphase::impls::stage::HeldBroadPhaseAlgorithm");
