/*
 * Drives a run from the input path to the finished report. decompose_path parses the output
 * target, gathers the source files and hands each to process_file, which reads the meshes,
 * decomposes them one by one and passes the successes together to persist_file_parts. Only an
 * unusable output target, or an explicit output file for a directory input, ends the run with an
 * error. Read, decomposition and write failures are noted in the report of the file or mesh
 * concerned, and the run goes on.
 */
#include "tarvensim_coacd/bake/runner.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "tarven_utils/utf8.hpp"
#include "tarvensim_coacd/bake/collect.hpp"
#include "tarvensim_coacd/bake/decomposer.hpp"
#include "tarvensim_coacd/bake/mesh_files.hpp"
#include "tarvensim_coacd/bake/output.hpp"
#include "tarvensim_coacd/bake/persister.hpp"

namespace tarvensim_coacd::bake {
namespace {

namespace fs = std::filesystem;

/// The name the output files are derived from: the path below the input directory when
/// a directory target mirrors the input tree, else the file name (empty when it is not
/// valid UTF-8).
fs::path label_of(const fs::path& file, const fs::path& input, bool input_is_directory, const OutputTarget& target) {
  // For input "in" and file "in/sub/a.obj" the label is "sub/a.obj", so files of the same name in
  // different folders stay apart.
  if (input_is_directory && std::holds_alternative<DirectoryOutput>(target.kind)) {
    return fs::path(path_text(file.lexically_relative(input)));
  }
  // An empty label has no usable stem, so outside a dry run persist_file_parts turns it down and
  // the meshes are marked as skipped.
  const std::string name = file.filename().native();
  return tarven_utils::text::is_valid_utf8(name) ? fs::path(name) : fs::path();
}

void process_file(const fs::path& file, const fs::path& label, const OutputTarget& target,
                  const DecomposeOptions& options, FileReport& report) {
  auto meshes = read_source_meshes(file);
  if (!meshes) {
    report.fatal_error = std::move(meshes.error());
    return;
  }
  const std::string planned = target.planned_part_path(label);
  const std::optional<std::string> label_stem = usable_stem(label);
  const CoACDConfig config = bake_config(options.threshold, options.max_convex_hull);

  std::vector<PendingMeshOutput> pending;
  for (auto& mesh : *meshes) {
    MeshReport mesh_report;
    // A lone mesh takes the stem of its file, so box.stl yields box_convex. Several meshes keep
    // their own names, since the stem would be the same for all of them.
    mesh_report.name = meshes->size() == 1 ? label_stem.value_or(mesh.name) : mesh.name;
    auto decomposed = decompose_mesh_data(mesh, config);
    if (!decomposed) {
      mesh_report.skipped_reason = fmt::format("failed: {}", decomposed.error());
    } else {
      mesh_report.part_count = decomposed->parts.size();
      // A dry run still pays for the decomposition, which is what supplies the part count, but it
      // queues nothing for writing.
      if (options.dry_run) {
        mesh_report.part_files = {planned};
      } else {
        // The size is read before this mesh's own entry is pushed below, so it is the index that
        // entry will get. Skipped meshes take a slot too: if mesh 0 fails, mesh 1 is pending[0]
        // with report index 1.
        pending.push_back({mesh_report.name, std::move(*decomposed), report.meshes.size()});
      }
    }
    report.meshes.push_back(std::move(mesh_report));
  }
  // True for a dry run and when no mesh succeeded; no output file is created or replaced then.
  if (pending.empty()) return;

  const fs::path source_directory = file.parent_path();
  const auto written = persist_file_parts(target, source_directory, label, pending);
  // The meshes of one source share one output file, so the single write result applies to each of
  // them.
  for (const PendingMeshOutput& mesh : pending) {
    MeshReport& mesh_report = report.meshes[mesh.report_index];
    if (written) {
      mesh_report.part_files = *written;
    } else {
      mesh_report.skipped_reason = fmt::format("failed: {}", written.error().message());
    }
  }
}

}  // namespace

std::expected<DecomposeReport, DecomposeError> decompose_path(const fs::path& path, const DecomposeOptions& options) {
  auto target = parse_output(options.output);
  if (!target) return std::unexpected(std::move(target.error()));
  std::error_code error;
  // A path that does not exist yields false here and goes on as a single file, to be handled by
  // process_file.
  const bool input_is_directory = fs::is_directory(path, error);
  // Each source writes its own output, so with one explicit file every later source would replace
  // the one before.
  if (input_is_directory && std::holds_alternative<FileOutput>(target->kind)) {
    return std::unexpected(DecomposeError{DirectoryInputFileOutput{path_text(options.output)}});
  }

  std::vector<fs::path> sources;
  if (input_is_directory) {
    collect_into(path, sources);
    // Keeps the order of the report independent of the order in which the file system lists its
    // entries.
    std::stable_sort(sources.begin(), sources.end());
  } else {
    sources.push_back(path);
  }

  DecomposeReport report;
  for (const fs::path& file : sources) {
    FileReport file_report;
    file_report.path = path_text(file);
    process_file(file, label_of(file, path, input_is_directory, *target), *target, options, file_report);
    report.files.push_back(std::move(file_report));
  }
  return report;
}

}  // namespace tarvensim_coacd::bake
