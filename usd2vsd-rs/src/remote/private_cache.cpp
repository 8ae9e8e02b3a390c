/*
 * Keeps a per-user cache folder below the system's temporary folder and opens the files in it with
 * POSIX calls. The temporary folder may be shared with other users, so each level is inspected
 * before use and links are refused. FileHandle owns the descriptors, and a cache entry's lock
 * lasts as long as its handle.
 */
#include "private_cache.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace usd2vsd_rs::remote {

namespace fs = std::filesystem;

// Reads errno when called, so it must follow the failing call before anything else can change the
// value.
MessageError os_error(std::string_view what, const fs::path& path) {
  return MessageError{fmt::format("{} {}: {}", what, path.string(), std::strerror(errno))};
}

namespace {

/// Makes the folder 0700 when missing, then checks it without following a link.
std::expected<void, MessageError> ensure_private_directory(const fs::path& path) {
  // An existing folder is no failure here, but it has to pass the same checks as a new one.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error("cannot create", path));
  struct stat status {};
  // lstat describes a link itself, so even a link to a proper folder fails the folder test.
  if (::lstat(path.c_str(), &status) != 0) return std::unexpected(os_error("cannot inspect", path));
  std::string_view problem;
  // The mask 077 selects the group and other bits: 0700 leaves 0 and passes, while 0755 leaves 055
  // and is refused.
  if (!S_ISDIR(status.st_mode))
    problem = "it is not a folder (or is a link)";
  else if (status.st_uid != ::geteuid())
    problem = "it belongs to another user";
  else if ((status.st_mode & 077) != 0)
    problem = "group or other users have permissions on it";
  if (problem.empty()) return {};
  return std::unexpected(
      MessageError{fmt::format("remote asset cache folder {} is not private: {}", path.string(), problem)});
}

}  // namespace

std::expected<fs::path, MessageError> private_cache_directory() {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (error) return std::unexpected(MessageError{fmt::format("no temporary folder: {}", error.message())});
  fs::path user_folder = temp / fmt::format("velkora-usd-{}", ::geteuid());
  fs::path cache = user_folder / "remote_assets";
  // The outer folder goes first, since mkdir makes one level at a time and the inner one can only
  // be relied on once its parent is private.
  for (const fs::path& level : {user_folder, cache}) {
    auto checked = ensure_private_directory(level);
    if (!checked) return std::unexpected(checked.error());
  }
  return cache;
}

// A missing path or a failed lstat counts as false, not as an error.
bool is_regular_file_here(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

FileHandle::~FileHandle() {
  // The descriptor is -1 after a move, an explicit close or a failed open.
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, MessageError> FileHandle::close(const fs::path& path) {
  int fd = fd_;
  // Cleared before the close, so the destructor does not close the number again, even on failure;
  // by then another thread may have been given it.
  fd_ = -1;
  if (::close(fd) != 0) return std::unexpected(os_error("cannot close", path));
  return {};
}

std::expected<FileHandle, MessageError> lock_cache_entry(const fs::path& lock_path) {
  FileHandle lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.fd() < 0) return std::unexpected(os_error("cannot open lock file", lock_path));
  struct stat status {};
  if (::fstat(lock.fd(), &status) != 0) return std::unexpected(os_error("cannot inspect lock file", lock_path));
  if (!S_ISREG(status.st_mode))
    return std::unexpected(MessageError{fmt::format("lock file {} is not a regular file", lock_path.string())});
  int locked;
  // flock blocks until the other holder lets go; a signal can interrupt the wait, which then
  // starts over.
  do {
    locked = ::flock(lock.fd(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return std::unexpected(os_error("cannot lock", lock_path));
  return lock;
}

std::expected<FileHandle, MessageError> create_partial_file(const fs::path& path) {
  FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.fd() < 0) return std::unexpected(os_error("cannot create", path));
  return file;
}

}  // namespace usd2vsd_rs::remote
