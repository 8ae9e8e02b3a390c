#include "tarvensim/loader/scene_loader.hpp"

#include <string>

#include <fmt/format.h>

#include "mjcf2vsd/async_load.hpp"
#include "tarven_log/fold_warnings.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/utf8.hpp"
#include "tarvensim/compiler/compile_vsd.hpp"
#include "tarvensim/compiler/world_values.hpp"
#include "tarvensim/loader/asset_loader.hpp"
#include "tarvensim/loader/overlapping_links.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "urdf2vsd/async_load.hpp"
#include "vsd_loader/usd_source.hpp"
#include "vsd_loader/vsd_loader.hpp"

namespace tarvensim::loader {

namespace {

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// A scene-descriptor file is held to the values the MJCF reader and the compile check
/// (`check_world_values`), so that a world read from it never holds a NaN pose; the
/// refusal starts with the file's path: "{path}: {cause}".
std::expected<World, LoadError> checked_values(std::expected<World, LoadError> world, const std::filesystem::path& path) {
  if (!world) return world;
  if (auto checked = compiler::check_world_values(*world); !checked) {
    return std::unexpected(LoadError{LoadError::Compile{
        fmt::format("{}: {}", tarven_utils::text::utf8_lossy(path.native()), checked.error())}});
  }
  return world;
}

std::expected<World, LoadError> load_buf(std::optional<std::filesystem::path> source_path, SceneFormat format,
                                         std::string_view buf, const common_compiler::AsyncLoad2Buf& loader) {
  switch (format) {
    case SceneFormat::Mjcf:
      return mjcf2vsd::async_load::compile_from_buf_async(buf, source_path, loader);
    case SceneFormat::Urdf:
      return urdf2vsd::async_load::compile_from_buf_async(buf, source_path, loader);
    case SceneFormat::Usd: {
      // The stage is opened from the file system; the bytes are not used.
      auto path = required_filesystem_file(source_path, "USD");
      if (!path) return std::unexpected(std::move(path.error()));
      return vsd_loader::usd_source::compile_usd_file(*path);
    }
    case SceneFormat::Vsd: {
      auto path = required_source_path(source_path, "VSD");
      if (!path) return std::unexpected(std::move(path.error()));
      return checked_values(vsd_loader::from_buf_async(buf, *path, loader), *path);
    }
    case SceneFormat::Vsdb: {
      auto path = required_source_path(source_path, "VSDB");
      if (!path) return std::unexpected(std::move(path.error()));
      return checked_values(vsd_loader::from_msgpack_buf_async(as_bytes(buf), *path, loader), *path);
    }
  }
  throw tarven_utils::Fault("unknown scene format");
}

/// What a user who expects the model to start at rest inside its limits needs to
/// know, once per model: the joints whose start lies outside their ranges (the start
/// is kept), and the links whose collision shapes overlap at the start.
void warn_about_the_start(const Model& model) {
  const auto outside = tarvensim_hl::model::joints_starting_outside_ranges(model);
  if (!outside.empty()) {
    TARVEN_LOG_WARN("tarvensim::loader", "{}", tarvensim_hl::model::joints_outside_ranges_text(outside));
  }
  const auto overlapping = links_overlapping_at_start(model);
  if (!overlapping.empty()) TARVEN_LOG_WARN("tarvensim::loader", "{}", overlapping_links_text(overlapping));
}

std::expected<Model, LoadError> compile(std::expected<World, LoadError> world) {
  if (!world) return std::unexpected(std::move(world.error()));
  return SceneLoaderFromVsd{std::move(*world)}.try_load();
}

}  // namespace

std::expected<World, LoadError> AsyncVsdLoaderFromFile::try_load() && {
  const std::optional<SceneFormat> format = scene_format::from_path(path);
  if (!format) return std::unexpected(LoadError{LoadError::InvalidExtension{path}});
  auto bytes = loader.try_load_async(path);
  if (!bytes) return std::unexpected(LoadError{LoadError::IoError{std::move(bytes.error())}});
  return AsyncVsdLoaderFromBuf{path, *format, *bytes, loader}.try_load();
}

std::expected<World, LoadError> AsyncVsdLoaderFromBuf::try_load() && {
  // A reader warns once per joint, mesh or transmission it skips: each kind once, counted.
  const tarven_log::FoldedWarnings folded;
  if (const auto* unrecognised = std::get_if<std::filesystem::path>(&format)) {
    return std::unexpected(LoadError{LoadError::InvalidExtension{*unrecognised}});
  }
  return load_buf(std::move(source_path), std::get<SceneFormat>(format), buf, loader);
}

std::expected<World, LoadError> VsdLoaderFromFile::try_load() && {
  const common_compiler::MockAsyncLoader files;
  return AsyncVsdLoaderFromFile{std::move(path), files}.try_load();
}

std::expected<World, LoadError> VsdLoaderFromBuf::try_load() && {
  const common_compiler::MockAsyncLoader files;
  return AsyncVsdLoaderFromBuf{std::move(source_path), format, buf, files}.try_load();
}

std::expected<World, LoadError> VsdLoaderFromMsgpack::try_load() && {
  const common_compiler::MockAsyncLoader files;
  return AsyncVsdLoaderFromBuf{std::move(source_path), SceneFormat::Vsdb, as_text(buf), files}.try_load();
}

std::expected<Model, LoadError> SceneLoaderFromVsd::try_load() && {
  // A compile warns once per mesh it cooks: each kind once, counted.
  const tarven_log::FoldedWarnings folded;
  // Asset files resolve against the scene file's directory; without a file, against
  // the working directory (the empty path).
  std::filesystem::path source_dir;
  if (world.source_path) {
    if (world.source_path->relative_path().empty()) {
      return std::unexpected(LoadError{
          LoadError::Parse{"Path has no parent: " + tarven_utils::text::utf8_lossy(world.source_path->native())}});
    }
    source_dir = world.source_path->parent_path();
  }
  std::expected<Model, LoadError> model = compiler::compile_vsd(std::move(world), Loader{std::move(source_dir)});
  if (model) warn_about_the_start(*model);
  return model;
}

std::expected<Model, LoadError> SceneLoaderFromFile::try_load() && {
  return compile(VsdLoaderFromFile{std::move(path)}.try_load());
}

std::expected<Model, LoadError> SceneLoaderFromBuf::try_load() && {
  return compile(VsdLoaderFromBuf{source_path, buf, format}.try_load());
}

std::expected<std::filesystem::path, LoadError> required_source_path(const std::optional<std::filesystem::path>& source_path,
                                                                     std::string_view kind) {
  if (!source_path) {
    return std::unexpected(
        LoadError{LoadError::InvalidPath{{}, fmt::format("loading {} from a buffer requires a source path", kind)}});
  }
  return *source_path;
}

std::expected<std::filesystem::path, LoadError> required_filesystem_file(
    const std::optional<std::filesystem::path>& source_path, std::string_view kind) {
  auto path = required_source_path(source_path, kind);
  if (!path) return path;
  if (auto file = vsd_loader::usd_source::require_regular_file(*path, kind); !file) {
    return std::unexpected(std::move(file.error()));
  }
  return path;
}

}  // namespace tarvensim::loader
