/*
 * Turns a USD file on disk into a scene: the path is first checked to be a regular file, then
 * handed to the converter. The converter gets the path and not bytes, so the file must exist on
 * the file system even when a loader has already fetched its content. A failed check comes back as
 * InvalidPath, a failed conversion as Compile.
 */
#include "vsd_loader/usd_source.hpp"

#include <fmt/format.h>

#include <system_error>

#include <tarven_utils/utf8.hpp>
#include <usd2vsd_rs/composition_diagnostics.hpp>
#include <usd2vsd_rs/convert/compile_file.hpp>

namespace vsd_loader::usd_source {

std::expected<void, LoadError> require_regular_file(const std::filesystem::path& path, std::string_view kind) {
  // The error_code overload reports failures in ec instead of throwing.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    // A status of "not found" with a clear ec would otherwise print a success message.
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::unexpected(LoadError{LoadError::InvalidPath{
        path, fmt::format("failed to access filesystem-backed {} source: {}", kind, ec.message())}});
  }
  // status follows symbolic links, so a link to a file passes while a directory is refused.
  if (!std::filesystem::is_regular_file(status)) {
    return std::unexpected(
        LoadError{LoadError::InvalidPath{path, fmt::format("filesystem-backed {} source is not a file", kind)}});
  }
  return {};
}

std::expected<velkora_scene_descriptor::World, LoadError> compile_usd_file(const std::filesystem::path& path) {
  if (auto file = require_regular_file(path, "USD"); !file) return std::unexpected(std::move(file.error()));
  auto compiled = usd2vsd_rs::convert::compile_file(path);
  if (!compiled) {
    return std::unexpected(LoadError{LoadError::Compile{fmt::format(
        "failed to compile USD `{}`: {}", tarven_utils::text::utf8_lossy(path.native()), compiled.error().message())}});
  }
  // Logged only for a stage that converted, after the converter's own summary.
  usd2vsd_rs::emit_composition_diagnostics(path, compiled->diagnostics);
  return std::move(compiled->world);
}

}  // namespace vsd_loader::usd_source
