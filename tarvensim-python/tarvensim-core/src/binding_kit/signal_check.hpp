#pragma once

// For native waits run without the interpreter lock: a way to let the interpreter's
// signal handlers run (Ctrl-C's raises KeyboardInterrupt) between two slices of a wait.

#include <string>

namespace tarvensim_python::binding_kit {

/// Runs the interpreter's pending signal handlers, taking the interpreter lock for it:
/// true when one raised, its exception then set for the caller to throw once the wait
/// has ended. Only the main thread runs handlers; elsewhere it is always false.
bool signal_raised();

/// True on the thread that runs signal handlers (Python's main thread), where
/// `signal_raised` can be true. Called with the interpreter lock held; runs no Python code.
bool runs_signal_handlers();

/// Throws the exception a signal handler left (see `signal_raised`), if any.
void throw_signal_exception();

/// Throws the exception a signal handler left, which must be set; a bare
/// KeyboardInterrupt (Ctrl-C's, no arguments) is given `message`, any other
/// exception is thrown as the handler raised it with `message` added as a note
/// (`add_note`). Called with the interpreter lock held.
[[noreturn]] void throw_signal_exception(const std::string& message);

}  // namespace tarvensim_python::binding_kit
