#include "no_viewer_stack/viewer_stack_absence.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "binding_kit/recorded_class.hpp"

namespace py = pybind11;

namespace tarvensim_python::no_viewer_stack {

namespace {

/// The submodules of the viewer stack, then its module-level functions.
constexpr std::array<std::string_view, 5> kViewerStackNames = {
    "render", "viewer", "_run_gs_ibl_baker", "_bake_ibl_map", "_run_with_render_main_thread"};
constexpr std::size_t kSubmodules = 2;

bool among(std::string_view name, std::size_t count) {
  const auto end = kViewerStackNames.begin() + static_cast<std::ptrdiff_t>(count);
  return std::find(kViewerStackNames.begin(), end, name) != end;
}

std::string absence_message(std::string_view name) {
  return fmt::format("tarvensim was built without rendering (TARVEN_RENDER=OFF): tarvensim.{} is not available", name);
}

/// Module `__getattr__`: called only for names the module's dictionary lacks.
py::object missing_attribute(const std::string& name) {
  if (among(name, kViewerStackNames.size())) throw py::attribute_error(absence_message(name));
  throw py::attribute_error(fmt::format("module 'tarvensim' has no attribute '{}'", name));
}

/// The finder's `find_spec`: refuses the viewer stack's submodules, leaves every other
/// name to the finders after it.
py::object find_spec(const std::string& fullname, const py::object& /*path*/, const py::object& /*target*/) {
  constexpr std::string_view kPrefix = "tarvensim.";
  const std::string_view name(fullname);
  if (name.starts_with(kPrefix) && among(name.substr(kPrefix.size()), kSubmodules))
    throw py::import_error(absence_message(name.substr(kPrefix.size())));
  return py::none();
}

}  // namespace

void add_viewer_stack_absence(py::module_& module) {
  binding_kit::def(module, "__getattr__", &missing_attribute, py::arg("name"));
  module.attr("__path__") = py::list();
  py::object finder = py::module_::import("types").attr("SimpleNamespace")(
      py::arg("find_spec") =
          binding_kit::function(&find_spec, py::arg("fullname"), py::arg("path"), py::arg("target") = py::none()));
  py::module_::import("sys").attr("meta_path").attr("append")(finder);
}

}  // namespace tarvensim_python::no_viewer_stack
