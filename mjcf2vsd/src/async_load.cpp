/*
 * Takes MJCF text or a file to a finished World in a fixed order: expand includes, parse, rewrite
 * asset file names into resolved paths, then hand the model to compile_mujoco. The file entry
 * point only reads the bytes and forwards them with the file's path, so both share one pipeline. A
 * single loader and a single include checker go through the whole run. Each step returns a Result,
 * and the first failure ends the load.
 */
#include "mjcf2vsd/async_load.hpp"

#include <mjcf_parser/elements/mujoco.hpp>
#include <mjcf_parser/elements/parse_extended_buf.hpp>
#include <mjcf_parser/post_parse/resolve_file_path.hpp>
#include <mjcf_parser/pre_parse/include.hpp>
#include <tarven_utils/utf8.hpp>

#include "mjcf2vsd/compile/mujoco.hpp"

namespace mjcf2vsd::async_load {

namespace {

namespace vsd = velkora_scene_descriptor;
namespace m = mjcf_parser::model;
using common::LoadError;
using common::Result;
using std::filesystem::path;

/// The reader's text, valid UTF-8 whatever bytes the file's path holds.
LoadError parse_error(const mjcf_parser::ParseError& error) {
  return LoadError{LoadError::Parse{tarven_utils::text::utf8_lossy(error.message())}};
}

// Directories that asset files are looked up in; an empty optional means that kind has no
// directory of its own.
struct AssetDirectories {
  std::optional<path> mesh;
  std::optional<path> texture;
  std::optional<path> asset;
};

// meshdir / texturedir fall back to assetdir.
AssetDirectories asset_directories(const m::Mujoco& mujoco) {
  // A model without compiler settings gets a default Compiler, so the lookups below need no
  // special case.
  const auto compiler = m::compiler(mujoco).value_or(m::Compiler{});
  const auto as_path = [](const std::optional<std::string>& text) -> std::optional<path> {
    return text ? std::optional<path>(*text) : std::nullopt;
  };
  AssetDirectories dirs;
  dirs.asset = as_path(compiler.asset_dir);
  // A written meshdir replaces assetdir and is not joined to it: with assetdir "a" and meshdir
  // "m", meshes use "m", while textures without a texturedir use "a".
  dirs.mesh = compiler.mesh_dir ? as_path(compiler.mesh_dir) : dirs.asset;
  dirs.texture = compiler.texture_dir ? as_path(compiler.texture_dir) : dirs.asset;
  return dirs;
}

// Per asset section: meshes, textures, height fields, Gaussian clouds, models; each file
// resolved against its directory (models: none) and the source directory.
Result<void> resolve_assets(m::Mujoco& mujoco, const path& base, const common_compiler::AsyncLoad2Buf& loader) {
  const auto dirs = asset_directories(mujoco);
  // Wraps the path resolver so that its parse errors become LoadErrors; the entry's info text goes
  // along with the file name.
  const auto resolve = [&](const std::string& file, const std::string& info,
                           const std::optional<path>& dir) -> Result<path> {
    auto resolved = mjcf_parser::post_parse::resolve_file_path(file, info, dir, base, loader);
    if (!resolved) return std::unexpected(parse_error(resolved.error()));
    return *resolved;
  };
  for (auto& section : mujoco.asset) {
    for (auto& mesh : section.meshes) {
      // Meshes, textures and height fields may have no file; those entries stay untouched instead
      // of failing.
      if (!mesh.file) continue;
      auto resolved = resolve(*mesh.file, mesh.info, dirs.mesh);
      if (!resolved) return std::unexpected(resolved.error());
      mesh.set_file(*resolved);
    }
    for (auto& texture : section.textures) {
      if (!texture.file) continue;
      auto resolved = resolve(*texture.file, texture.info, dirs.texture);
      if (!resolved) return std::unexpected(resolved.error());
      texture.set_file(*resolved);
    }
    for (auto& hfield : section.hfields) {
      if (!hfield.file) continue;
      // Height fields have no directory setting of their own here and share the mesh directory,
      // including its fallback to assetdir.
      auto resolved = resolve(*hfield.file, hfield.info, dirs.mesh);
      if (!resolved) return std::unexpected(resolved.error());
      hfield.set_file(*resolved);
    }
    // The file of a Gaussian cloud or a model is not optional, so these two loops resolve every
    // entry.
    for (auto& cloud : section.gaussian_clouds) {
      auto resolved = resolve(cloud.file, cloud.info, dirs.asset);
      if (!resolved) return std::unexpected(resolved.error());
      cloud.file = resolved->string();
    }
    for (auto& model : section.models) {
      auto resolved = resolve(model.file, model.info, std::nullopt);
      if (!resolved) return std::unexpected(resolved.error());
      model.set_file(*resolved);
    }
  }
  return {};
}

}  // namespace

Result<vsd::World> compile_from_buf_async(std::string_view text, const std::optional<path>& source_path,
                                          const common_compiler::AsyncLoad2Buf& loader,
                                          common_compiler::CycleIncludeChecker* include_checker) {
  // Used only when the caller passes no checker. It lives in this frame because compile_mujoco
  // still holds a reference to it at the end.
  common_compiler::CycleIncludeChecker own_checker;
  auto& checker = include_checker ? *include_checker : own_checker;
  auto expanded = mjcf_parser::pre_parse::extend_include_and_info(text, source_path, loader, &checker);
  if (!expanded) return std::unexpected(parse_error(expanded.error()));
  auto mujoco = mjcf_parser::parse_extended_buf(*expanded);
  if (!mujoco) return std::unexpected(parse_error(mujoco.error()));

  // Stays empty for text without a source path; for "robots/arm.xml" it becomes "robots", and for
  // a bare "arm.xml" it is empty as well.
  path base;
  if (source_path) {
    // A path without a parent (empty, or a root) cannot name an MJCF file.
    if (source_path->relative_path().empty()) {
      return std::unexpected(common::compile_error("source path `" + source_path->string() +
                                                   "` has no parent directory"));
    }
    base = source_path->parent_path();
  }
  // Must run before compile_mujoco, which takes over the model by move; a failure here may leave
  // some entries already rewritten, but the model is then discarded.
  if (auto resolved = resolve_assets(*mujoco, base, loader); !resolved) return std::unexpected(resolved.error());
  return compile::compile_mujoco(std::move(*mujoco), source_path, loader, checker);
}

Result<vsd::World> compile_from_file_async(const path& file, const common_compiler::AsyncLoad2Buf& loader,
                                           common_compiler::CycleIncludeChecker* include_checker) {
  auto bytes = loader.try_load_async(file);
  // A failed read is reported as an IoError, apart from the Parse errors for text that was read
  // but could not be understood.
  if (!bytes) return std::unexpected(LoadError{LoadError::IoError{bytes.error()}});
  return compile_from_buf_async(*bytes, file, loader, include_checker);
}

}  // namespace mjcf2vsd::async_load
