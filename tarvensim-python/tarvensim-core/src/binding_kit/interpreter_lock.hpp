#pragma once

// Letting go of the interpreter lock around native work, and taking it back, in a way
// that survives the interpreter's end. Once the main thread has ended the program, the
// interpreter ends every other thread that asks for the lock with pthread_exit; its
// forced unwind through a destructor (noexcept) would abort the whole process
// ("terminate called without an active exception"). Such a thread is parked instead:
// it sleeps, holding nothing, until the process is gone.
//
//   { binding_kit::ReleasedLock released; native_work(); }   // lock held before and after
//   { binding_kit::TakenLock locked; PyErr_CheckSignals(); }  // inside a released scope

#include <Python.h>

namespace tarvensim_python::binding_kit {

/// The calling thread's hold of the interpreter lock let go for the scope's life.
class ReleasedLock {
public:
  ReleasedLock() : state_(PyEval_SaveThread()) {}
  /// Takes the lock back, or parks the thread for good when the interpreter has ended.
  ~ReleasedLock();
  ReleasedLock(const ReleasedLock&) = delete;
  ReleasedLock& operator=(const ReleasedLock&) = delete;

private:
  PyThreadState* state_;
};

/// The interpreter lock taken for the scope's life by a thread that let go of it (or
/// never held it), or the thread parked for good when the interpreter has ended.
class TakenLock {
public:
  TakenLock();
  ~TakenLock() { PyGILState_Release(state_); }
  TakenLock(const TakenLock&) = delete;
  TakenLock& operator=(const TakenLock&) = delete;

private:
  PyGILState_STATE state_;
};

}  // namespace tarvensim_python::binding_kit
