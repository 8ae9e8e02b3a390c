/*
 * Writes all convex parts of one source file into a single OBJ or STL file and returns the name to
 * report for it. The label is checked first, then path and format are settled from the kind of
 * output target, the parent directories are created, and the rendered text is written in one go.
 * The first step that fails ends the call with a PersistError, whose message() turns it into text.
 */
#include "tarvensim_coacd/bake/persister.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace tarvensim_coacd::bake {
namespace {

using tarven_utils::Overloaded;

/// Writes `text` as the whole file at `path`; the system's error text on failure.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, const std::string& text) {
  // "wb" empties an existing file, so nothing of the old content remains, and keeps the newlines
  // exactly as rendered.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::unexpected(std::generic_category().message(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Saved before fclose, which may set errno itself; the value is used only if the write came up
  // short.
  const int write_error = errno;
  // Buffered data may reach the disk only at this point, so a failed close counts as a failed
  // write even when fwrite took every byte.
  const bool closed = std::fclose(file) == 0;
  if (!written) return std::unexpected(std::generic_category().message(write_error));
  if (!closed) return std::unexpected(std::generic_category().message(errno));
  return {};
}

}  // namespace

std::string PersistError::message() const {
  // The cast picks the std::variant base of PersistError for std::visit.
  return std::visit(Overloaded{
                        [](const NoUsableStem& e) {
                          return fmt::format("mesh file '{}' has no usable stem for naming convex parts", e.name);
                        },
                        [](const Io& e) { return fmt::format("IO error at {}: {}", path_text(e.path), e.error); },
                    },
                    static_cast<const variant&>(*this));
}

std::expected<std::vector<std::string>, PersistError> persist_file_parts(const OutputTarget& target,
                                                                         const std::filesystem::path& source_directory,
                                                                         const std::filesystem::path& label,
                                                                         std::span<const PendingMeshOutput> meshes) {
  // Tested before any path is built, so a label without a stem leaves the disk untouched.
  if (!usable_stem(label)) return std::unexpected(PersistError{NoUsableStem{path_text(label)}});
  std::filesystem::path output;
  // Default and directory targets keep OBJ; only an explicit file can select STL.
  OutputFormat format = OutputFormat::Obj;
  if (std::holds_alternative<DefaultOutput>(target.kind)) {
    output = source_directory / kDefaultOutputDirectory / stem_part_path(label);
  } else if (const auto* directory = std::get_if<DirectoryOutput>(&target.kind)) {
    output = directory->path / stem_part_path(label);
  } else {
    // std::get throws for any other alternative, so a new kind of target needs its own branch
    // above.
    const auto& file = std::get<FileOutput>(target.kind);
    output = file.path;
    format = file.format;
  }

  const std::filesystem::path parent = output.parent_path();
  // A bare name such as parts.obj has an empty parent and needs no directory.
  if (!parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return std::unexpected(PersistError{Io{parent, error.message()}});
  }
  const std::string text = format == OutputFormat::Obj ? parts_obj_text(meshes) : parts_stl_text(meshes);
  if (auto written = write_whole_file(output, text); !written) {
    return std::unexpected(PersistError{Io{output, std::move(written.error())}});
  }
  // A dry run in process_file reports the result of this same call, so both modes name the file
  // alike.
  return std::vector<std::string>{target.planned_part_path(label)};
}

}  // namespace tarvensim_coacd::bake
