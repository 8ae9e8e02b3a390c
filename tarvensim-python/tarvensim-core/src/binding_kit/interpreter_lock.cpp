#include "binding_kit/interpreter_lock.hpp"

#include <cxxabi.h>
#include <unistd.h>

namespace tarvensim_python::binding_kit {

namespace {

/// The thread sleeps until the process ends; signals only wake it to sleep again.
[[noreturn]] void park_for_good() {
  for (;;) pause();
}

/// `take()`, which the interpreter ends with pthread_exit on any thread but the one that
/// ends it, once it has begun to end (a finalizer may still take the lock on that one):
/// the unwind stops here and parks the thread.
template <class Take>
auto take_or_park(Take take) {
  try {
    return take();
  } catch (abi::__forced_unwind&) {
    park_for_good();
  }
}

}  // namespace

ReleasedLock::~ReleasedLock() {
  take_or_park([this] { PyEval_RestoreThread(state_); });
}

TakenLock::TakenLock() : state_(take_or_park([] { return PyGILState_Ensure(); })) {}

}  // namespace tarvensim_python::binding_kit
