#pragma once

// The optional progress sink of a compilation.

#include <functional>
#include <string_view>

namespace tarvensim_hl::vsd2model {

struct CompileProgress {
  /// The phase: "compile" for the whole compilation, "coacd" for convex decomposition.
  std::string_view stage;
  /// Completed fraction of the phase, 0.0 to 1.0.
  float progress = 0.0f;
};

/// An optional callback that may keep state between calls (empty = no sink).
using ProgressReporter = std::function<void(const CompileProgress&)>;

/// Delivers `progress` to the sink, if any. A fault raised by the sink is swallowed
/// with a warning (target "tarvensim_hl::compile::progress"): a broken sink never
/// fails a compilation.
void send_progress(ProgressReporter& reporter, const CompileProgress& progress);

}  // namespace tarvensim_hl::vsd2model
