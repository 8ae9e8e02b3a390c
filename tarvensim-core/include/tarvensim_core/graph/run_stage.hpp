#pragma once

#include <memory>

#include "tarven_utils/any.hpp"
#include "tarven_utils/mem/mem_pool.hpp"

namespace tarvensim_core::graph {

/// The calling thread's object pools for one run of a graph, fetched when the
/// first pooled stage asks for them: a thread's pools stay the same for its
/// life, so one fetch serves every stage of the run.
class RunPools {
public:
  RunPools() = default;
  /// The pools the caller already holds for this thread: no fetch at all.
  explicit RunPools(tarven_utils::mem::object::ObjectPoolsCell& cell) : cell_(&cell) {}

  tarven_utils::mem::object::ObjectPoolsCell& get() {
    if (cell_ == nullptr) cell_ = &tarven_utils::mem::MEM_POOL();
    return *cell_;
  }

private:
  tarven_utils::mem::object::ObjectPoolsCell* cell_ = nullptr;
};

/// The owned stage object a graph node holds.
template <class R>
class RunStage {
public:
  virtual ~RunStage() = default;
  virtual std::unique_ptr<RunStage> clone_box() const = 0;
  /// Runs the wrapped stage once with `ctx`; a pooled stage gets `pools`.
  /// By reference: a graph's run hands every stage the same context, where a
  /// context by value was copied for each call.
  virtual void run(const R& ctx, RunPools& pools) const = 0;
  /// The wrapped stage, to be tested against a stage type.
  virtual tarven_utils::any::AnyRef stage() const = 0;
  virtual tarven_utils::any::AnyMut stage_mut() = 0;
};

}  // namespace tarvensim_core::graph
