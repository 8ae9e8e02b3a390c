#include "coacd/decompose.hpp"

#include <cstdint>
#include <filesystem>
#include <utility>

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "binding_kit/arguments.hpp"
#include "tarvensim_coacd/bake/runner.hpp"

namespace py = pybind11;

namespace tarvensim_python::coacd {

namespace {

using tarvensim_coacd::bake::DecomposeOptions;
using tarvensim_coacd::bake::DecomposeReport;
using tarvensim_coacd::bake::FileReport;
using tarvensim_coacd::bake::MeshReport;

constexpr const char* kDecomposeDoc =
    R"(decompose(path, *, threshold=0.1, max_convex_hull=64, output="convex_parts", dry_run=False)
Splits every mesh of an OBJ or STL file, or of every such file below a folder, into
convex parts and writes one part file per source file.

The interpreter lock is released while the decomposition runs. Problems of one file
or one mesh are reported, not raised.

Args:
    path: the mesh file or the folder (str or path object).
    threshold: the concavity a part may keep; smaller gives more parts.
    max_convex_hull: the most parts per mesh.
    output: "convex_parts" for a folder of that name beside each source file, a
        folder (an existing one, or a name ending in "/" or without extension),
        or one .obj or .stl file for a single source file.
    dry_run: plan and report the part files without writing anything.

Returns:
    dict: {"files": [{"path": str, "fatal_error": str or None, "meshes":
    [{"name": str, "part_count": int, "part_files": [str], "skipped_reason": str}]}]},
    files in processing order, meshes in file order.

Raises:
    DecomposeError: `output` has an unsupported extension, or names a file while
        `path` is a folder.)";

/// The exception type, owned by the submodule; one extra reference is kept for
/// the life of the process so that raising never looks it up.
PyObject* decompose_error_type = nullptr;

py::dict mesh_report(const MeshReport& mesh) {
  py::dict report;
  report["name"] = mesh.name;
  report["part_count"] = mesh.part_count;
  report["part_files"] = mesh.part_files;
  report["skipped_reason"] = mesh.skipped_reason;
  return report;
}

py::dict file_report(const FileReport& file) {
  py::list meshes;
  for (const MeshReport& mesh : file.meshes) meshes.append(mesh_report(mesh));
  py::dict report;
  report["path"] = file.path;
  report["fatal_error"] = file.fatal_error ? py::object(py::str(*file.fatal_error)) : py::object(py::none());
  report["meshes"] = std::move(meshes);
  return report;
}

py::dict decompose(const std::filesystem::path& path, double threshold, std::int32_t max_convex_hull,
                   const std::filesystem::path& output, py::handle dry_run) {
  const DecomposeOptions options{
      .output = output.string(),
      .threshold = threshold,
      .max_convex_hull = max_convex_hull,
      .dry_run = binding_kit::extract_bool(dry_run, "dry_run"),
  };
  auto result = [&] {
    py::gil_scoped_release released;
    return tarvensim_coacd::bake::decompose_path(path, options);
  }();
  if (!result) {
    PyErr_SetString(decompose_error_type, result.error().message().c_str());
    throw py::error_already_set();
  }
  py::list files;
  for (const FileReport& file : result->files) files.append(file_report(file));
  py::dict report;
  report["files"] = std::move(files);
  return report;
}

}  // namespace

void fill_coacd(py::module_& module) {
  if (decompose_error_type == nullptr) {
    decompose_error_type = PyErr_NewExceptionWithDoc("tarvensim.coacd.DecomposeError",
                                                     "The requested output cannot be used for this input.",
                                                     PyExc_ValueError, nullptr);
    if (decompose_error_type == nullptr) throw py::error_already_set();
  }
  module.attr("DecomposeError") = py::reinterpret_borrow<py::object>(decompose_error_type);
  module.def("decompose", &decompose, py::arg("path"), py::kw_only(), py::arg("threshold") = 0.1,
             py::arg("max_convex_hull") = 64, py::arg("output") = std::filesystem::path("convex_parts"),
             py::arg("dry_run") = false, kDecomposeDoc);
}

}  // namespace tarvensim_python::coacd
