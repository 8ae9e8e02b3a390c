// Finishing a scene read from a buffer: its includes loaded and merged, the whole
// checked and tagged with the file it came from.

#include <utility>

#include <tarven_log/log.hpp>
#include <tarven_utils/utf8.hpp>

#include "vsd_loader/reader.hpp"
#include "vsd_loader/vsd_loader.hpp"

namespace vsd_loader::reader {

std::expected<velkora_scene_descriptor::World, LoadError> from_raw_async(vsdx::VsdX vsdx,
                                                                         const std::filesystem::path& source_path,
                                                                         const common_compiler::AsyncLoad2Buf& loader) {
  common_compiler::CycleIncludeChecker stack;
  auto guard = stack.enter(source_path);
  if (!guard) return std::unexpected(LoadError{LoadError::CycleInclude{std::move(guard.error())}});
  const vsdx::Include root = vsdx::Include::root(source_path);
  const std::string path_text = tarven_utils::text::utf8_lossy(source_path.native());
  // A bare file name has the empty directory, taken as the working directory.
  if (source_path.empty() || source_path.relative_path().empty()) {
    return std::unexpected(LoadError{LoadError::Parse{"Path has no parent: " + path_text}});
  }
  if (auto anchored = add_absolute_base_to_vsdx(vsdx, source_path.parent_path()); !anchored) {
    return std::unexpected(std::move(anchored.error()));
  }
  velkora_scene_descriptor::World target = std::move(vsdx.vsd);
  if (auto loaded = load_recursive_async(root, vsdx.includes, loader, target, stack); !loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  if (auto valid = target.validate(); !valid) {
    return std::unexpected(LoadError{LoadError::Parse{"Scene validation failed: " + valid.error()}});
  }
  TARVEN_LOG_INFO("vsd_loader::reader", "VSD loaded successfully: {}", path_text);
  target.source_path = source_path;
  return target;
}

}  // namespace vsd_loader::reader
