#include "read_regular_file.hpp"

#include "common_compiler/load.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace common_compiler::mesh {

std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(std::generic_category().message(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("not a regular file"));
  auto bytes = MockAsyncLoader{}.try_load_async(path);
  if (!bytes) return std::unexpected(bytes.error().e.text);
  return std::move(*bytes);
}

}  // namespace common_compiler::mesh
