#pragma once

// For native waits run without the interpreter lock: a way to let the interpreter's
// signal handlers run (Ctrl-C's raises KeyboardInterrupt) between two slices of a wait.

namespace tarvensim_python::binding_kit {

/// Runs the interpreter's pending signal handlers, taking the interpreter lock for it:
/// true when one raised, its exception then set for the caller to throw once the wait
/// has ended. Only the main thread runs handlers; elsewhere it is always false.
bool signal_raised();

/// Throws the exception a signal handler left (see `signal_raised`), if any.
void throw_signal_exception();

}  // namespace tarvensim_python::binding_kit
