// Anchoring a composition's relative paths to the directory of its file.

#include <system_error>

#include <tarven_utils/path.hpp>

#include "vsd_loader/reader.hpp"

namespace vsd_loader::reader {

std::expected<std::filesystem::path, LoadError> absolute_dir(const std::filesystem::path& base) {
  using tarven_utils::path::PathError;
  auto failed = [&base](const std::error_code& ec) {
    return std::unexpected(LoadError{LoadError::IoError{PathError{base, {ec, ec.message()}, "Failed to absolute"}}});
  };
  // The directory of a bare file name is the working directory.
  if (base.empty()) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return failed(ec);
    return cwd;
  }
  std::filesystem::path absolute = base;
  if (auto made = tarven_utils::path::to_absolute(absolute); !made) return failed(made.error().e.kind);
  return absolute;
}

std::expected<void, LoadError> add_absolute_base_to_vsdx(vsdx::VsdX& vsdx, const std::filesystem::path& base) {
  auto absolute = absolute_dir(base);
  if (!absolute) return std::unexpected(std::move(absolute.error()));
  vsdx.vsd.assets.add_base_dir(*absolute);
  for (vsdx::Include& include : vsdx.includes) {
    include.path = tarven_utils::path::normalize_path(*absolute / include.path);
  }
  return {};
}

}  // namespace vsd_loader::reader
