#pragma once

#include <memory>

#include "tarven_utils/any.hpp"

namespace tarvensim_core::graph {

/// The owned stage object a graph node holds.
template <class R>
class RunStage {
public:
  virtual ~RunStage() = default;
  virtual std::unique_ptr<RunStage> clone_box() const = 0;
  /// Runs the wrapped stage once with `ctx`.
  virtual void run(R ctx) const = 0;
  /// The wrapped stage, to be tested against a stage type.
  virtual tarven_utils::any::AnyRef stage() const = 0;
  virtual tarven_utils::any::AnyMut stage_mut() = 0;
};

}  // namespace tarvensim_core::graph
