#pragma once

#include <memory>
#include <utility>

#include "tarven_utils/any.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/graph/run_stage.hpp"
#include "tarvensim_core/graph/stage.hpp"

namespace tarvensim_core::graph {

/// Holds one stage of type T and calls its entry point: `run(ctx)`, or
/// `run_with_mems(ctx, pools)` with the calling thread's object pools (which
/// faults while the thread is tearing them down).
template <class T, class R>
  requires Stage<T, R>
class StageRunner final : public RunStage<R> {
public:
  explicit StageRunner(T stage) : stage_(std::move(stage)) {}

  std::unique_ptr<RunStage<R>> clone_box() const override { return std::make_unique<StageRunner>(stage_); }

  void run(const R& ctx, RunPools& pools) const override {
    if constexpr (PlainStage<T, R>) {
      stage_.run(ctx);
    } else {
      stage_.run_with_mems(ctx, pools.get());
    }
  }

  tarven_utils::any::AnyRef stage() const override { return tarven_utils::any::AnyRef::of(stage_); }
  tarven_utils::any::AnyMut stage_mut() override { return tarven_utils::any::AnyMut::of(stage_); }

private:
  T stage_;
};

}  // namespace tarvensim_core::graph
