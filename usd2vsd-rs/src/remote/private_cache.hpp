#pragma once

// The cache folder of this user and the files in it, opened so that no link is followed.

#include <expected>
#include <filesystem>
#include <string>

#include "velkora_usd_scene/message_error.hpp"

namespace usd2vsd_rs::remote {

using velkora_usd_scene::MessageError;

/// "<temp>/velkora-usd-<uid>/remote_assets", each level made 0700 when missing; an error
/// names the first level that is not a real folder owned by this user without group or
/// other permission bits.
std::expected<std::filesystem::path, MessageError> private_cache_directory();

/// Whether a regular file (not a link) is at the path.
bool is_regular_file_here(const std::filesystem::path& path);

/// An open file descriptor, closed with the object.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&&) = delete;
  ~FileHandle();

  int fd() const { return fd_; }
  /// Closes now; an error when the close fails.
  std::expected<void, MessageError> close(const std::filesystem::path& path);

 private:
  int fd_;
};

/// The lock file, opened (made 0600 when missing) without following a link and locked
/// exclusively, waiting for another holder; the lock goes with the handle.
std::expected<FileHandle, MessageError> lock_cache_entry(const std::filesystem::path& lock_path);

/// A new partial file, 0600, that must not exist yet (nor be a link).
std::expected<FileHandle, MessageError> create_partial_file(const std::filesystem::path& path);

/// "<what> <path>: <OS text>" for the current errno.
MessageError os_error(std::string_view what, const std::filesystem::path& path);

}  // namespace usd2vsd_rs::remote
