/*
 * Checks with stat that a path leads to a regular file, then loads its bytes, handing back a
 * failure of either step as an IoError.
 */
#include "read_regular_file.hpp"

#include "common_compiler/load.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace common_compiler::mesh {

std::expected<std::string, tarven_utils::path::IoError> read_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // errno is saved at once, before another call can overwrite it; the message comes from the
    // saved code.
    const std::error_code kind(errno, std::generic_category());
    return std::unexpected(tarven_utils::path::IoError{kind, kind.message()});
  }
  if (!S_ISREG(info.st_mode))
    return std::unexpected(
        tarven_utils::path::IoError{std::make_error_code(std::errc::invalid_argument), "not a regular file"});
  auto bytes = MockAsyncLoader{}.try_load_async(path);
  if (!bytes) return std::unexpected(std::move(bytes.error().e));
  return std::move(*bytes);
}

}  // namespace common_compiler::mesh
