#include "binding_kit/interpreter_lock.hpp"

#include <cxxabi.h>
#include <unistd.h>

namespace tarvensim_python::binding_kit {

namespace {

bool interpreter_ended() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing() != 0;
#else
  return _Py_IsFinalizing() != 0;
#endif
}

/// The thread sleeps until the process ends; signals only wake it to sleep again.
[[noreturn]] void park_for_good() {
  for (;;) pause();
}

/// `take()` unless the interpreter has ended: a thread that asks for the lock then is
/// ended by the interpreter (pthread_exit), whose unwind stops here and parks the thread.
template <class Take>
auto take_or_park(Take take) {
  if (interpreter_ended()) park_for_good();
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
