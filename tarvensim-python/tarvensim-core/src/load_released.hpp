#pragma once

// Readers and compiles warn once per joint, mesh or transmission they skip; a load
// logs each kind of warning once, with how often it came.

#include <type_traits>

#include "binding_kit/signal_watch.hpp"
#include "tarven_log/fold_warnings.hpp"

namespace tarvensim_python {

/// `load()` run as `binding_kit::run_released_then_check` runs it, its warnings folded
/// (`tarven_log::FoldedWarnings`) and logged before it returns.
template <class Load>
std::invoke_result_t<Load&> load_released(Load&& load) {
  return binding_kit::run_released_then_check([&] {
    const tarven_log::FoldedWarnings folded;
    return load();
  });
}

}  // namespace tarvensim_python
