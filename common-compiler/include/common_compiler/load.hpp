#pragma once

// The file-fetch interface through which the model readers get the bytes of the
// files they need and ask whether a file exists. The loaders borrow one object for a
// whole load; both operations are plain synchronous calls.

#include <tarven_utils/path.hpp>

#include <expected>
#include <filesystem>
#include <string>

namespace common_compiler {

class AsyncLoad2Buf {
public:
  virtual ~AsyncLoad2Buf() = default;

  /// The whole contents of the file at `path`, or the failure with the path.
  virtual std::expected<std::string, tarven_utils::path::PathError> try_load_async(
      const std::filesystem::path& path) const = 0;

  /// Whether `path` exists; any doubt reads as false.
  virtual bool exists(const std::filesystem::path& path) const = 0;
};

/// The local file system (relative paths against the working directory).
class MockAsyncLoader final : public AsyncLoad2Buf {
public:
  /// Fails with the description "read_to_buf failed" and the system's error.
  std::expected<std::string, tarven_utils::path::PathError> try_load_async(
      const std::filesystem::path& path) const override;

  /// True when the file system reports metadata for `path`, following links.
  bool exists(const std::filesystem::path& path) const override;
};

/// `path` with "." dropped and ".." resolved lexically: a ".." removes the normal
/// name before it, is absorbed by the root, and stays when nothing precedes it.
std::filesystem::path normalize_source_path(const std::filesystem::path& path);

}  // namespace common_compiler
