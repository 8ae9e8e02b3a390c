/*
 * Parses a scene file delivered by the asset server into a scene-descriptor World.
 * `VsdWorldLoader::load` picks the format from the path and runs the scene reader over the bytes.
 * Further files the reader asks for go through `ContextLoader`, which looks them up in the asset
 * source of the scene being loaded. For the `Vsd` and `Vsdb` formats the file paths are finally
 * made relative to the scene again, the form that `take_world` expects when it requests them.
 */
#include "tarvenapp/io/vsd/vsd_world_loader.hpp"

#include <string_view>
#include <system_error>
#include <variant>

#include "io/vsd/log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarvensim/loader/scene_format.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace tarvenapp::io::vsd {

namespace {

/// The asset path of `path` in the source of the file being loaded.
std::string in_source(const app_framework::asset::AssetPath& loading, const std::filesystem::path& path) {
  const std::string generic = path.generic_string();
  return loading.source.empty() ? generic : loading.source + "://" + generic;
}

/// The scene-descriptor readers anchor the file paths of a document to its directory
/// made absolute against the working directory; a file read from an asset source is no
/// file of the working directory, so its paths go back to being relative to the scene
/// file, as the other formats give them.
void paths_relative_to_scene(velkora_scene_descriptor::World& world, const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  // A bare `robot.vsd` has an empty parent, so `.` stands for the working directory.
  if (dir.empty()) dir = ".";
  // Makes `dir` absolute in place. If that fails, the paths stay as the reader left them.
  if (!tarven_utils::path::to_absolute(dir)) return;
  // With working directory `/work` and scene `scenes/a.vsd`, `dir` is `/work/scenes`, and
  // `/work/scenes/meshes/b.obj` becomes `meshes/b.obj`. Paths that are already relative are
  // skipped.
  for (std::filesystem::path* file : world.assets.iter_path_mut())
    if (file->is_absolute()) (void)tarven_utils::path::rebase_path(*file, dir);
}

}  // namespace

std::expected<std::string, tarven_utils::path::PathError> ContextLoader::try_load_async(
    const std::filesystem::path& path) const {
  auto bytes = context_->read_asset_bytes(in_source(context_->path(), path));
  if (!bytes) {
    // Keeps an absent file distinguishable from an unreadable one: `NotFound` maps to
    // `no_such_file_or_directory`, every other kind to `io_error`. The reader's own message
    // travels along.
    const std::error_code code = bytes.error().kind == app_framework::asset::AssetReaderError::Kind::NotFound
                                     ? std::make_error_code(std::errc::no_such_file_or_directory)
                                     : std::make_error_code(std::errc::io_error);
    return std::unexpected(
        tarven_utils::path::PathError{path, {code, bytes.error().message()}, "ContextLoader failed to read buffer"});
  }
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// An unknown asset source is logged and answered with false, so the caller sees it as an absent
// file.
bool ContextLoader::exists(const std::filesystem::path& path) const {
  const std::string& source = context_->path().source;
  auto reader = context_->source_reader(source);
  if (!reader) {
    TARVEN_LOG_ERROR(kLogTarget, "ContextLoader could not find the asset source for {}: {}", source,
                     reader.error().message());
    return false;
  }
  return (*reader)->exists(tarven_utils::path::normalize_path(path));
}

std::expected<velkora_scene_descriptor::World, std::string> VsdWorldLoader::load(
    std::span<const std::byte> bytes, const Settings&, app_framework::asset::LoadContext& context) const {
  const std::filesystem::path& path = context.path().path;
  TARVEN_LOG_INFO(kLogTarget, "Loading VSD from: {}", context.path().to_string());
  // Starts out holding the path and is replaced by the format when the path reveals one. An
  // unrecognized path is thus passed on for the reader to deal with.
  std::variant<tarvensim::loader::SceneFormat, std::filesystem::path> format = path;
  if (auto known = tarvensim::loader::scene_format::from_path(path)) format = *known;
  const ContextLoader files(context);
  // A view, not a copy: `bytes` has to stay valid until `try_load` returns.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto world = tarvensim::loader::AsyncVsdLoaderFromBuf{path, format, text, files}.try_load();
  if (!world) return std::unexpected(world.error().message());
  // When no format was recognized, `get_if` yields null and the paths are left alone.
  if (const auto* known = std::get_if<tarvensim::loader::SceneFormat>(&format);
      known && (*known == tarvensim::loader::SceneFormat::Vsd || *known == tarvensim::loader::SceneFormat::Vsdb))
    paths_relative_to_scene(*world, path);
  TARVEN_LOG_DEBUG(kLogTarget, "VsdWorldLoader loaded {} as: {}", context.path().to_string(),
                   velkora_scene_descriptor::serde::debug_text(*world));
  return std::move(*world);
}

}  // namespace tarvenapp::io::vsd
