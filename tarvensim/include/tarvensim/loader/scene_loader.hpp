#pragma once

// The single entry through which a model source (a file, or bytes in memory with a
// declared format and optionally the path they came from) becomes a scene-descriptor
// World or a compiled Model. Each loader record is consumed by its `try_load`.
//
// The file-fetch interface is synchronous, so a load runs to completion on the calling
// thread inside `try_load`; the "Async" loaders differ from the others only in taking
// the byte source from the caller.

#include <concepts>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "common_compiler/error.hpp"
#include "common_compiler/load.hpp"
#include "tarvensim/loader/scene_format.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim::loader {

using common_compiler::error::LoadError;
using tarvensim_core::model::Model;
using velkora_scene_descriptor::World;

/// A loader record whose `try_load` gives a T.
template <class L, class T>
concept Load = requires(L loader) {
  { std::move(loader).try_load() } -> std::same_as<std::expected<T, LoadError>>;
};

/// A file; its format from its extension (`InvalidExtension` before any file access).
struct AsyncVsdLoaderFromFile {
  std::filesystem::path path;
  const common_compiler::AsyncLoad2Buf& loader;

  std::expected<World, LoadError> try_load() &&;
};

/// Bytes of a declared format. `format` holds the path whose extension named no format
/// when the caller could not recognise one; the load then fails with `InvalidExtension`.
struct AsyncVsdLoaderFromBuf {
  std::optional<std::filesystem::path> source_path;
  std::variant<SceneFormat, std::filesystem::path> format;
  std::string_view buf;
  const common_compiler::AsyncLoad2Buf& loader;

  std::expected<World, LoadError> try_load() &&;
};

/// A scene file, read from the local file system.
struct VsdLoaderFromFile {
  std::filesystem::path path;

  std::expected<World, LoadError> try_load() &&;
};

/// Bytes of a declared format; their own files (includes, manifests) come from the local
/// file system.
struct VsdLoaderFromBuf {
  std::optional<std::filesystem::path> source_path;
  std::string_view buf;
  SceneFormat format;

  std::expected<World, LoadError> try_load() &&;
};

/// Scene-descriptor MessagePack bytes.
struct VsdLoaderFromMsgpack {
  std::optional<std::filesystem::path> source_path;
  std::span<const std::uint8_t> buf;

  std::expected<World, LoadError> try_load() &&;
};

/// A World compiled with its asset files resolved against the directory of its
/// `source_path` (the working directory when it has none).
struct SceneLoaderFromVsd {
  World world;

  std::expected<Model, LoadError> try_load() &&;
};

struct SceneLoaderFromFile {
  std::filesystem::path path;

  std::expected<Model, LoadError> try_load() &&;
};

struct SceneLoaderFromBuf {
  std::optional<std::filesystem::path> source_path;
  std::string_view buf;
  SceneFormat format;

  std::expected<Model, LoadError> try_load() &&;
};

/// The path, or `InvalidPath` with an empty path and "loading {kind} from a buffer
/// requires a source path".
std::expected<std::filesystem::path, LoadError> required_source_path(const std::optional<std::filesystem::path>& source_path,
                                                                     std::string_view kind);

/// As `required_source_path`, and the path must name a regular file (links followed):
/// `InvalidPath` "failed to access filesystem-backed {kind} source: {}" or
/// "filesystem-backed {kind} source is not a file".
std::expected<std::filesystem::path, LoadError> required_filesystem_file(
    const std::optional<std::filesystem::path>& source_path, std::string_view kind);

}  // namespace tarvensim::loader
