#pragma once

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::pipeline {

/// What every stage of a step graph works through: the compiled model (shared by
/// all worlds and threads), the world being stepped (this job's alone) and the
/// calling thread's scratch records (this thread's alone). Three references, which
/// the graph hands every stage by reference: by value they were copied to the stack
/// at every stage call.
struct StepContext {
  const model::Model& model;
  data::InstanceState& world;
  data::PipelineData& pipeline_data;
};

}  // namespace tarvensim_core::pipeline
