#include "common_compiler/load.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace common_compiler {

std::expected<std::string, tarven_utils::path::PathError> MockAsyncLoader::try_load_async(
    const std::filesystem::path& path) const {
  auto failure = [&](int code) {
    std::error_code ec(code, std::generic_category());
    return std::unexpected(tarven_utils::path::PathError{path, {ec, ec.message()}, "read_to_buf failed"});
  };
  // Only regular files (links followed) and directories (refused below by the read)
  // are opened: a FIFO would block the load forever and a device could be endless.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failure(errno);
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return std::unexpected(tarven_utils::path::PathError{
        path, {std::make_error_code(std::errc::invalid_argument), "not a regular file"}, "read_to_buf failed"});
  }
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return failure(errno);
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  // Reading a directory opens fine but fails on the first read (EISDIR).
  if (std::ferror(file.get())) return failure(errno != 0 ? errno : EIO);
  return bytes;
}

bool MockAsyncLoader::exists(const std::filesystem::path& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::filesystem::path normalize_source_path(const std::filesystem::path& path) {
  return tarven_utils::path::normalize_path(path);
}

}  // namespace common_compiler
