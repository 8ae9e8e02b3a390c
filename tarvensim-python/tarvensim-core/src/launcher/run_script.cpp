#include "launcher/run_script.hpp"

#include <utility>

#include <pybind11/pybind11.h>

#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::launcher {

namespace {

/// Runs one setup step; a Python error it raises becomes a fault with `failure`.
template <class Step>
auto setup_step(const char* failure, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (py::error_already_set&) {
    tarven_utils::fault(failure);
  }
}

/// Puts the directory of the script's absolute path first on `sys.path`.
void put_script_directory_first(const py::module_& sys, const std::string& script_path) {
  const py::module_ os_path = setup_step("Failed to import os.path", [] { return py::module_::import("os.path"); });
  const py::object absolute =
      setup_step("Failed to get abspath", [&] { return os_path.attr("abspath")(script_path); });
  const py::object directory = setup_step("Failed to get dirname", [&] { return os_path.attr("dirname")(absolute); });
  const py::object path = setup_step("Failed to get sys.path", [&] { return sys.attr("path"); });
  setup_step("Failed to insert into sys.path", [&] { path.attr("insert")(0, directory); });
}

}  // namespace

void run_script(const std::string& script_path, const std::vector<std::string>& args) {
  py::gil_scoped_acquire locked;
  const py::module_ runpy = setup_step("Failed to import runpy", [] { return py::module_::import("runpy"); });
  const py::module_ sys = setup_step("Failed to import sys", [] { return py::module_::import("sys"); });
  setup_step("Failed to set sys.argv", [&] {
    py::list argv;
    for (const std::string& arg : args) argv.append(arg);
    sys.attr("argv") = argv;
  });
  put_script_directory_first(sys, script_path);
  const py::dict options = setup_step("Failed to set run_name", [] {
    py::dict kwargs;
    kwargs["run_name"] = "__main__";
    return kwargs;
  });
  try {
    // The path as given, so that the script's __file__ reads as the user wrote it.
    runpy.attr("run_path")(script_path, **options);
  } catch (py::error_already_set& error) {
    error.restore();
    PyErr_Print();
  }
}

}  // namespace tarvensim_python::launcher
