#include "binding_kit/signal_wakeup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

namespace {

/// `_signal.set_wakeup_fd(fd)`: the previous descriptor, or -2 when the call failed
/// (its exception cleared). Called without an argument tuple, so that no object the
/// collector tracks is made: a collection here could run finalizers.
int call_set_wakeup_fd(int fd) {
  PyObject* module = PyImport_GetModule(pybind11::str("_signal").ptr());
  if (module == nullptr) {
    PyErr_Clear();
    return -2;
  }
  PyObject* function = PyObject_GetAttrString(module, "set_wakeup_fd");
  Py_DECREF(module);
  if (function == nullptr) {
    PyErr_Clear();
    return -2;
  }
  PyObject* argument = PyLong_FromLong(fd);
  PyObject* previous = argument == nullptr ? nullptr : PyObject_CallOneArg(function, argument);
  Py_XDECREF(argument);
  Py_DECREF(function);
  const long old = previous == nullptr ? -2 : PyLong_AsLong(previous);
  Py_XDECREF(previous);
  if (PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    return -2;
  }
  return static_cast<int>(old);
}

/// As `call_set_wakeup_fd`, keeping the exception a handler may have left.
int set_wakeup_fd(int fd) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  const int previous = call_set_wakeup_fd(fd);
  PyErr_Restore(type, value, traceback);
  return previous;
}

constexpr int kNothingToRestore = -2;

/// The wake-up descriptor the interpreter of this child of a fork is to be given back.
std::atomic<int> restore_in_child{kNothingToRestore};

}  // namespace

SignalWakeup::SignalWakeup() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) return;
  const int previous = set_wakeup_fd(ends[1]);
  if (previous == -2) {
    close(ends[0]);
    close(ends[1]);
    return;
  }
  read_end_ = ends[0];
  write_end_ = ends[1];
  previous_ = previous;
}

SignalWakeup::~SignalWakeup() {
  if (read_end_ < 0) return;
  pending();
  set_wakeup_fd(previous_);
  if (previous_ >= 0 && !received_.empty()) {
    // Best effort, as the interpreter's own write: a full or closed descriptor loses them.
    [[maybe_unused]] const ssize_t written = write(previous_, received_.data(), received_.size());
  }
  close(read_end_);
  close(write_end_);
}

void SignalWakeup::clear_in_child() {
  // A handler that forked on this object's own thread returns to the loop that polls it.
  if (read_end_ < 0 || owner_ == std::this_thread::get_id()) return;
  // No Python runs inside fork(): the interpreter's own after-fork step sets it.
  restore_in_child.store(previous_, std::memory_order_relaxed);
  close(read_end_);
  close(write_end_);
  read_end_ = -1;
  write_end_ = -1;
}

bool SignalWakeup::pending() {
  if (read_end_ < 0) return true;
  bool came = false;
  std::array<char, 64> bytes{};
  ssize_t got = 0;
  while ((got = read(read_end_, bytes.data(), bytes.size())) > 0) {
    received_.append(bytes.data(), static_cast<std::size_t>(got));
    came = true;
  }
  return came;
}

void restore_signal_wakeup_in_children() {
  const pybind11::cpp_function restore([] {
    const int previous = restore_in_child.exchange(kNothingToRestore, std::memory_order_relaxed);
    if (previous != kNothingToRestore) set_wakeup_fd(previous);
  });
  pybind11::module_::import("os").attr("register_at_fork")(pybind11::arg("after_in_child") = restore);
}

}  // namespace tarvensim_python::binding_kit
