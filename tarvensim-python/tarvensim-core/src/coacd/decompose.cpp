#include "coacd/decompose.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/real_number.hpp"
#include "binding_kit/recorded_class.hpp"
#include "coacd/reports.hpp"
#include "tarvensim_coacd/bake/runner.hpp"

namespace py = pybind11;

namespace tarvensim_python::coacd {

namespace {

constexpr const char* kDecomposeDoc = R"(Decompose mesh assets (.obj/.stl) into source-file-level convex-part output files.

Args:
    path (str or os.PathLike): Mesh file (.obj/.stl), or a directory searched recursively.
    threshold (float): CoACD threshold.
    max_convex_hull (int): CoACD max convex hull count.
    output (str or os.PathLike): Output directory, or a single `.obj` / `.stl` file for
        single-file input. The default `convex_parts` writes one `{source_stem}_convex.obj`
        next to each source mesh file.
    dry_run (bool): Decompose and report planned output files but do not write them.

Returns:
    DecomposeReport: Structured report. Each source mesh file produces at most one merged
    output file; if a source OBJ contains multiple `o`/`g` meshes, they are decomposed
    separately and written into that same output file.)";

py::object decompose(py::handle path, py::handle threshold, py::handle max_convex_hull, py::handle output,
                     py::handle dry_run) {
  const std::filesystem::path source = binding_kit::extract_path(path, "path");
  const tarvensim_coacd::bake::DecomposeOptions options{
      .output = binding_kit::extract_path(output, "output").string(),
      .threshold = binding_kit::real_number(threshold, "threshold"),
      .max_convex_hull = binding_kit::extract_i32(max_convex_hull, "max_convex_hull"),
      .dry_run = binding_kit::extract_bool(dry_run, "dry_run"),
  };
  auto result = [&] {
    binding_kit::ReleasedLock released;
    return tarvensim_coacd::bake::decompose_path(source, options);
  }();
  if (!result) throw py::value_error(result.error().message());
  return decompose_report(*result);
}

}  // namespace

void fill_coacd(py::module_& module) {
  binding_kit::def(module, "decompose", &decompose, py::arg("path"), py::kw_only(), py::arg("threshold") = 0.1,
                   py::arg("max_convex_hull") = 64, py::arg("output") = "convex_parts", py::arg("dry_run") = false,
                   kDecomposeDoc);
  add_report_classes(module);
}

}  // namespace tarvensim_python::coacd
