/*
 * Maps the output text to one of three target kinds and derives the reported part names from a
 * source label. Labels and extensions go through the same UTF-8 checks, so names built here from a
 * stem or parent hold valid text. Only the directory test touches the file system.
 */
#include "tarvensim_coacd/bake/output.hpp"

#include <system_error>

#include <fmt/format.h>

#include "tarven_utils/utf8.hpp"

namespace tarvensim_coacd::bake {
namespace {

using tarven_utils::text::is_valid_utf8;

std::string ascii_lower(std::string text) {
  // Bytes outside A to Z stay as they are, so multi-byte UTF-8 survives and the locale plays no
  // role.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return tarven_utils::text::utf8_lossy(path.native()); }

std::optional<std::string> lowered_extension(const std::filesystem::path& path) {
  const std::string extension = path.extension().native();
  // The extension still has its dot here: "a." yields "." and then an empty text, while a missing
  // one must return first because substr(1) throws on an empty string.
  if (extension.empty() || !is_valid_utf8(extension)) return std::nullopt;
  return ascii_lower(extension.substr(1));
}

std::optional<std::string> usable_stem(const std::filesystem::path& label) {
  const std::string stem = label.stem().native();
  // "." and ".." name directories, not files.
  if (stem.empty() || stem == "." || stem == ".." || !is_valid_utf8(stem)) return std::nullopt;
  return stem;
}

std::string stem_part_path(const std::filesystem::path& label) {
  const std::string stem = usable_stem(label).value_or("mesh");
  const std::string parent = label.parent_path().native();
  if (!parent.empty() && is_valid_utf8(parent)) return fmt::format("{}/{}_convex.obj", parent, stem);
  return fmt::format("{}_convex.obj", stem);
}

std::string OutputTarget::planned_part_path(const std::filesystem::path& label) const {
  if (std::holds_alternative<DefaultOutput>(kind)) {
    return fmt::format("{}/{}", kDefaultOutputDirectory, stem_part_path(label));
  }
  if (std::holds_alternative<DirectoryOutput>(kind)) return stem_part_path(label);
  return path_text(std::get<FileOutput>(kind).path.filename());
}

std::expected<OutputTarget, DecomposeError> parse_output(const std::string& output) {
  // Exact text only: "convex_parts/" becomes a directory target instead.
  if (output == kDefaultOutputDirectory) return OutputTarget{DefaultOutput{}};
  const std::filesystem::path path(output);
  std::error_code error;
  // Tested before the extension, so an existing folder "out.obj" is a directory; a failed look-up
  // counts as false and falls through.
  if (output.ends_with('/') || std::filesystem::is_directory(path, error)) return OutputTarget{DirectoryOutput{path}};
  const std::optional<std::string> extension = lowered_extension(path);
  if (!extension) return OutputTarget{DirectoryOutput{path}};
  if (extension == "obj") return OutputTarget{FileOutput{path, OutputFormat::Obj}};
  if (extension == "stl") return OutputTarget{FileOutput{path, OutputFormat::Stl}};
  return std::unexpected(DecomposeError{UnsupportedOutputExtension{output, *extension}});
}

}  // namespace tarvensim_coacd::bake
