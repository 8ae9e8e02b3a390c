#include "coacd/decompose.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "coacd/reports.hpp"
#include "tarvensim_coacd/bake/runner.hpp"

namespace py = pybind11;

namespace tarvensim_python::coacd {

namespace {

constexpr const char* kDecomposeDoc = R"(Decompose mesh assets (.obj/.stl) into source-file-level convex-part output files.

Args:
    path (str): Mesh file (.obj/.stl), or a directory searched recursively.
    threshold (float): CoACD threshold.
    max_convex_hull (int): CoACD max convex hull count.
    output (str): Output directory, or a single `.obj` / `.stl` file for single-file input.
        The default `convex_parts` writes one `{source_stem}_convex.obj` next to each source
        mesh file.
    dry_run (bool): Decompose and report planned output files but do not write them.

Returns:
    DecomposeReport: Structured report. Each source mesh file produces at most one merged
    output file; if a source OBJ contains multiple `o`/`g` meshes, they are decomposed
    separately and written into that same output file.)";

// A `str` argument; path objects and bytes are refused like any other type.
std::string str_argument(py::handle value, const char* name) {
  if (!PyUnicode_Check(value.ptr())) {
    throw py::type_error(fmt::format("argument '{}': '{}' object cannot be converted to 'PyString'", name,
                                     Py_TYPE(value.ptr())->tp_name));
  }
  return value.cast<std::string>();
}

py::object decompose(py::handle path, double threshold, std::int32_t max_convex_hull, py::handle output,
                     py::handle dry_run) {
  const std::filesystem::path source = str_argument(path, "path");
  const tarvensim_coacd::bake::DecomposeOptions options{
      .output = str_argument(output, "output"),
      .threshold = threshold,
      .max_convex_hull = max_convex_hull,
      .dry_run = binding_kit::extract_bool(dry_run, "dry_run"),
  };
  auto result = [&] {
    py::gil_scoped_release released;
    return tarvensim_coacd::bake::decompose_path(source, options);
  }();
  if (!result) throw py::value_error(result.error().message());
  return decompose_report(*result);
}

}  // namespace

void fill_coacd(py::module_& module) {
  module.def("decompose", &decompose, py::arg("path"), py::kw_only(), py::arg("threshold") = 0.1,
             py::arg("max_convex_hull") = 64, py::arg("output") = "convex_parts", py::arg("dry_run") = false,
             kDecomposeDoc);
  add_report_classes(module);
}

}  // namespace tarvensim_python::coacd
