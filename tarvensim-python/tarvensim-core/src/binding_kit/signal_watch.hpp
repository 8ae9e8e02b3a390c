#pragma once

// A long native call that the interpreter's signal handlers can stop: the work runs
// on a thread of its own while the calling thread looks at the signals.

#include <chrono>
#include <functional>

namespace tarvensim_python::binding_kit {

/// Runs `work` on a new thread while the calling thread, which must not hold the
/// interpreter lock, waits for it; every `period` it runs the pending signal handlers
/// (`signal_raised`), and when one raises it calls `on_signal` once, from the calling
/// thread, and goes on waiting until `work` ends. Returns true when a handler raised
/// (its exception then set for the caller to throw). An exception of `work` is thrown
/// again here.
bool watch_signals_while(const std::function<void()>& work, std::chrono::milliseconds period,
                         const std::function<void()>& on_signal);

}  // namespace tarvensim_python::binding_kit
