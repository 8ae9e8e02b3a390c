/*
 * Resolves asset references to normalised paths and reads the files behind them whole, returning
 * failures as `LoadError` values.
 */
#include "tarvensim/loader/byte_map.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "common_compiler/load.hpp"
#include "tarven_utils/path.hpp"

namespace tarvensim::loader {

using common_compiler::error::LoadError;

// `operator/` drops `base` when `text` is absolute. The loaders use the result as their `ByteMap`
// key, so storing and looking up must both go through here.
std::filesystem::path resolve_asset_path(const std::filesystem::path& base, const std::filesystem::path& text) {
  return tarven_utils::path::normalize_path(base / text);
}

std::expected<std::string, LoadError> read_asset_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // `errno` is taken first, before another call can overwrite it.
    const std::error_code ec(errno, std::generic_category());
    return std::unexpected(LoadError{LoadError::IoError{{path, {ec, ec.message()}, "read_to_buf failed"}}});
  }
  // `stat` follows symbolic links, so a link to a regular file passes, while a directory or a pipe
  // is refused before it is opened.
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(LoadError{LoadError::InvalidPath{path, "asset file is not a regular file"}});
  }
  auto bytes = common_compiler::MockAsyncLoader().try_load_async(path);
  if (!bytes) return std::unexpected(LoadError{LoadError::IoError{std::move(bytes.error())}});
  return std::move(*bytes);
}

}  // namespace tarvensim::loader
