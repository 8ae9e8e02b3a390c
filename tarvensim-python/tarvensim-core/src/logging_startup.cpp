/*
 * Starts process logging when called and turns the outcome into Python terms: a failure becomes a
 * RuntimeError, a host that already owns logging becomes one warning, and anything else returns
 * silently. It uses the Python C API, so the caller must hold the interpreter lock.
 */
#include "logging_startup.hpp"

#include <atomic>
#include <string>
#include <variant>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "tarven_log/runtime/initialize.hpp"

namespace tarvensim_python {

namespace {

/// Set by the first import that finds the host owning logging.
std::atomic<bool> REPORTED_EXTERNAL_LOGGING{false};

const char* external_logging_warning(tarven_log::runtime::ExternalOwner owner) {
  switch (owner) {
    case tarven_log::runtime::ExternalOwner::Logger:
      return "Tarven logging is externally owned by the process logger; output and filtering "
             "follow the host";
    case tarven_log::runtime::ExternalOwner::Subscriber:
      return "Tarven logging is externally owned by the process-wide log subscriber; output and "
             "filtering follow the host";
  }
  return "";
}

void warn_once_about(tarven_log::runtime::ExternalOwner owner) {
  // exchange returns the old value, so of several callers only the first sees false and goes on to
  // warn, even if that warning is then dropped.
  if (REPORTED_EXTERNAL_LOGGING.exchange(true)) return;
  // A host that turned warnings into errors must not break the import.
  if (PyErr_WarnEx(PyExc_RuntimeWarning, external_logging_warning(owner), 1) < 0) PyErr_Clear();
}

}  // namespace

void start_process_logging() {
  auto outcome = tarven_log::runtime::initialize(tarven_log::Level::Info);
  if (!outcome) {
    const std::string message =
        fmt::format("failed to initialize Tarven process logging: {}", outcome.error().message());
    // error_already_set takes over the Python error that is pending, so the error must be set
    // first.
    PyErr_SetString(PyExc_RuntimeError, message.c_str());
    throw pybind11::error_already_set();
  }
  if (const auto* external = std::get_if<tarven_log::runtime::External>(&*outcome)) {
    warn_once_about(external->owner);
  }
}

}  // namespace tarvensim_python
