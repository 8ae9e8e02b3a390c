#include "coacd/reports.hpp"

#include <pybind11/stl.h>

#include "low/record_class.hpp"
#include "low/records.hpp"

namespace py = pybind11;

namespace tarvensim_python::coacd {

namespace {

using low::make_record;
using low::RecordField;
using low::RecordDecl;

TARVENSIM_LOW_RECORD(DecomposeReportRecord);
TARVENSIM_LOW_RECORD(FileReportRecord);
TARVENSIM_LOW_RECORD(MeshReportRecord);

constexpr RecordField kDecomposeReport[] = {
    {"files", "Per-file decomposition reports.", "list[FileReport]"},
};
constexpr RecordField kFileReport[] = {
    {"path", "Source mesh file path.", "str"},
    {"fatal_error", "Fatal file-level error, or `None` when the file was processed.", "Optional[str]"},
    {"meshes", "Per-mesh reports for this file.", "list[MeshReport]"},
};
constexpr RecordField kMeshReport[] = {
    {"name", "In-file mesh name, or the file stem for single-mesh files.", "str"},
    {"part_count", "Number of convex parts produced or planned.", "int"},
    {"part_files",
     "Convex-part output paths of the source file, relative to the source mesh directory with the default output, "
     "relative to the output directory with a custom output directory, and the output file name with an explicit "
     "output file.",
     "list[str]"},
    {"skipped_reason", "Skip or failure reason; empty when successful.", "str"},
};

py::object mesh_report(const tarvensim_coacd::bake::MeshReport& mesh) {
  return make_record<MeshReportRecord>(py::str(mesh.name), py::int_(mesh.part_count), py::cast(mesh.part_files),
                                       py::str(mesh.skipped_reason));
}

py::object file_report(const tarvensim_coacd::bake::FileReport& file) {
  py::list meshes;
  for (const auto& mesh : file.meshes) meshes.append(mesh_report(mesh));
  return make_record<FileReportRecord>(py::str(file.path),
                                       file.fatal_error ? py::object(py::str(*file.fatal_error)) : py::none(), meshes);
}

}  // namespace

const RecordDecl DecomposeReportRecord::decl{"DecomposeReport", "Aggregate report for offline CoACD decomposition.",
                                             kDecomposeReport};
const RecordDecl FileReportRecord::decl{"FileReport", "Per-file report for offline CoACD decomposition.",
                                        kFileReport};
const RecordDecl MeshReportRecord::decl{"MeshReport", "Per-mesh report for offline CoACD decomposition.",
                                        kMeshReport};

void add_report_classes(py::module_& module) {
  low::add_record_class<DecomposeReportRecord>(module);
  low::add_record_class<FileReportRecord>(module);
  low::add_record_class<MeshReportRecord>(module);
}

py::object decompose_report(const tarvensim_coacd::bake::DecomposeReport& report) {
  py::list files;
  for (const auto& file : report.files) files.append(file_report(file));
  return make_record<DecomposeReportRecord>(files);
}

}  // namespace tarvensim_python::coacd
