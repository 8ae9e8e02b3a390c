// The scene loader's entries and the depth-first loading of includes.

#include "vsd_loader/vsd_loader.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <mjcf2vsd/async_load.hpp>
#include <tarven_log/log.hpp>
#include <tarven_utils/path.hpp>
#include <tarven_utils/utf8.hpp>
#include <urdf2vsd/async_load.hpp>

#include "vsd_loader/reader.hpp"
#include "vsd_loader/usd_source.hpp"

namespace vsd_loader {

namespace {

using velkora_scene_descriptor::World;
using vsdx::VsdX;

std::string path_text(const std::filesystem::path& path) { return tarven_utils::text::utf8_lossy(path.native()); }

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// The text after the last dot of the file name; empty when it has no dot, or only a
/// leading one.
std::string extension_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

/// A reader's syntax or content error led by the file it was reading, as the scene's
/// value checks name it: "{path}: {message}".
std::expected<VsdX, LoadError> in_file(std::expected<VsdX, LoadError> read, const std::filesystem::path& path) {
  if (!read) {
    if (auto* parse = std::get_if<LoadError::Parse>(&read.error().value)) {
      parse->message = path_text(path) + ": " + parse->message;
    }
  }
  return read;
}

std::expected<VsdX, LoadError> as_composition(std::expected<World, LoadError> world) {
  if (!world) return std::unexpected(std::move(world.error()));
  VsdX wrapped;
  wrapped.vsd = std::move(*world);
  return wrapped;
}

/// An include whose own includes are loading: its composed place, those includes, the
/// next one to load, and its entry on the include stack (released when it is done).
struct OpenInclude {
  vsdx::Include composed;
  std::vector<vsdx::Include> includes;
  std::size_t next = 0;
  std::optional<common_compiler::IncludeGuard> guard;
};

/// One include read, placed and merged into `target`: the open include whose own
/// includes come next.
std::expected<OpenInclude, LoadError> load_one(const vsdx::Include& parent, const vsdx::Include& include,
                                               const common_compiler::AsyncLoad2Buf& loader, World& target,
                                               common_compiler::CycleIncludeChecker& stack) {
  auto entered = stack.enter(include.path);
  if (!entered) return std::unexpected(LoadError{LoadError::CycleInclude{std::move(entered.error())}});
  std::optional<common_compiler::IncludeGuard> guard(std::move(*entered));
  // The MJCF reader enters its file itself while it expands the file's own includes;
  // an MJCF model has no composition includes, so nothing else needs the entry.
  if (extension_of(include.path) == "xml") guard.reset();
  auto child = load_into_vsdx_async(include.path, loader, stack);
  if (!child) return std::unexpected(std::move(child.error()));
  vsdx::Include composed = vsdx::Include::append(parent, include, child->vsd);
  if (include.path.relative_path().empty()) {
    return std::unexpected(LoadError{LoadError::Parse{"Path has no parent: " + path_text(include.path)}});
  }
  auto directory = reader::absolute_dir(include.path.parent_path());
  if (!directory) return std::unexpected(std::move(directory.error()));
  child->vsd.assets.add_base_dir(*directory);
  for (vsdx::Include& nested : child->includes) {
    nested.path = tarven_utils::path::normalize_path(*directory / nested.path);
  }
  if (auto merged = reader::merge_vsd(std::move(child->vsd), target, composed); !merged) {
    return std::unexpected(std::move(merged.error()));
  }
  return OpenInclude{std::move(composed), std::move(child->includes), 0, std::move(guard)};
}

}  // namespace

std::expected<World, LoadError> from_buf_async(std::string_view bytes, const std::filesystem::path& source_path,
                                               const common_compiler::AsyncLoad2Buf& loader) {
  TARVEN_LOG_INFO("vsd_loader", "Loading VSD from buffer: {}", path_text(source_path));
  auto composition = in_file(reader::deserialize_vsdx(bytes, source_path), source_path);
  if (!composition) return std::unexpected(std::move(composition.error()));
  return reader::from_raw_async(std::move(*composition), source_path, loader);
}

std::expected<World, LoadError> from_msgpack_buf_async(std::span<const std::uint8_t> bytes,
                                                       const std::filesystem::path& source_path,
                                                       const common_compiler::AsyncLoad2Buf& loader) {
  TARVEN_LOG_INFO("vsd_loader", "Loading VSD from msgpack buffer: {}", path_text(source_path));
  auto composition = in_file(reader::deserialize_vsdx_msgpack(bytes), source_path);
  if (!composition) return std::unexpected(std::move(composition.error()));
  return reader::from_raw_async(std::move(*composition), source_path, loader);
}

std::expected<void, LoadError> load_recursive_async(const vsdx::Include& parent, const std::vector<vsdx::Include>& includes,
                                                    const common_compiler::AsyncLoad2Buf& loader, World& target,
                                                    common_compiler::CycleIncludeChecker& stack) {
  // The include tree walked depth first with an explicit stack of open includes, so that
  // a chain of any length needs no more of the thread's stack than one include.
  std::vector<OpenInclude> open;
  open.push_back(OpenInclude{parent, includes, 0, std::nullopt});
  while (!open.empty()) {
    OpenInclude& innermost = open.back();
    if (innermost.next == innermost.includes.size()) {
      open.pop_back();
      continue;
    }
    const vsdx::Include& include = innermost.includes[innermost.next++];
    auto loaded = load_one(innermost.composed, include, loader, target, stack);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    open.push_back(std::move(*loaded));
  }
  return {};
}

std::expected<VsdX, LoadError> load_into_vsdx_async(const std::filesystem::path& path,
                                                    const common_compiler::AsyncLoad2Buf& loader,
                                                    common_compiler::CycleIncludeChecker& stack) {
  // The fetch comes first for every kind of file, so its failure hides the others.
  auto bytes = loader.try_load_async(path);
  if (!bytes) return std::unexpected(LoadError{LoadError::IoError{std::move(bytes.error())}});
  const std::string ext = extension_of(path);
  if (ext == "xml") return as_composition(mjcf2vsd::async_load::compile_from_buf_async(*bytes, path, loader, &stack));
  if (ext == "urdf" || ext == "URDF") {
    return as_composition(urdf2vsd::async_load::compile_from_buf_async(*bytes, path, loader));
  }
  if (ext == "usd" || ext == "usda" || ext == "usdc") return as_composition(usd_source::compile_usd_file(path));
  if (ext == "json") return in_file(reader::deserialize_vsdx(*bytes, path), path);
  if (ext == "vsdb") return in_file(reader::deserialize_vsdx_msgpack(as_bytes(*bytes)), path);
  return std::unexpected(LoadError{LoadError::Parse{"Unsupported file format: " + path_text(path)}});
}

}  // namespace vsd_loader
