/*
 * Turns a remote URL into the canonical path of a local file, downloading only when the cache
 * holds no regular file under the URL's name. The order is check, lock, check again, download into
 * a partial file, rename; the cache name therefore never shows a body that is still being written
 * by this code. resolve_asset_path wraps the fetch for callers that prefer a logged warning and an
 * empty result to an error.
 */
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <system_error>

#include "http_download.hpp"
#include "log_target.hpp"
#include "private_cache.hpp"
#include "tarven_log/log.hpp"
#include "usd2vsd_rs/remote/cache_name.hpp"
#include "usd2vsd_rs/remote/remote.hpp"

namespace usd2vsd_rs::remote {

namespace fs = std::filesystem;

namespace {

/// Makes partial file names unique among this process's downloads; the process id does
/// so among processes.
std::atomic<std::uint64_t> PARTIAL_FILE_SEQUENCE{0};

// fs::canonical needs an existing path, so a file that vanished after the caller's check comes
// back as an error here.
std::expected<fs::path, MessageError> canonical_of(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (error) return std::unexpected(MessageError{fmt::format("{}: {}", path.string(), error.message())});
  return canonical;
}

std::expected<fs::path, MessageError> use_cached(const fs::path& cache_file, std::string_view message) {
  auto canonical = canonical_of(cache_file);
  if (!canonical) return canonical;
  TARVEN_LOG_INFO(kLogTarget, "{}: {}", message, canonical->string());
  return canonical;
}

/// Streams the body into a new partial file and makes it durable; the partial file is
/// removed again when anything fails.
std::expected<std::uint64_t, MessageError> download_partial(const std::string& url, const fs::path& partial,
                                                            const RemoteDownloadSettings& settings) {
  auto file = create_partial_file(partial);
  // A file that could not be created is not removed: the name may already belong to something
  // else.
  if (!file) return std::unexpected(file.error());
  auto bytes = download_to_file(url, file->fd(), settings);
  // The flush comes before the close and the caller's rename, so that the cache name is not given
  // to data the system has yet to write out. os_error must directly follow fsync, whose errno it
  // reads.
  if (bytes && ::fsync(file->fd()) != 0) bytes = std::unexpected(os_error("cannot flush", partial));
  if (bytes) {
    // Closed by hand because the destructor has no way to report a failed close.
    if (auto closed = file->close(partial); !closed) bytes = std::unexpected(closed.error());
  }
  if (!bytes) std::remove(partial.c_str());
  return bytes;
}

}  // namespace

std::expected<fs::path, MessageError> fetch_remote_asset(const std::string& url,
                                                         const RemoteDownloadSettings& settings) {
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    return std::unexpected(MessageError{fmt::format("not a remote URL: {}", url)});
  auto directory = private_cache_directory();
  if (!directory) return std::unexpected(directory.error());
  const std::string name = cache_file_name(url);
  const fs::path cache_file = *directory / name;
  // A hit here avoids the lock, so cached assets never wait for a running download.
  if (is_regular_file_here(cache_file)) return use_cached(cache_file, "Using cached remote USD asset");

  // Held until the function returns: requests for the same URL wait here for this one.
  auto lock = lock_cache_entry(*directory / fmt::format("{}.lock", name));
  if (!lock) return std::unexpected(lock.error());
  // The holder this call waited for may have just stored the file; without a second look every
  // waiter would download it again.
  if (is_regular_file_here(cache_file)) return use_cached(cache_file, "Using cached remote USD asset");

  TARVEN_LOG_INFO(kLogTarget, "Downloading remote USD asset: {}", url);
  // Gives names such as "robot_<hex>.usd.part-4242-0". The partial file sits in the cache folder
  // itself, which keeps the rename within one directory.
  const fs::path partial =
      *directory / fmt::format("{}.part-{}-{}", name, ::getpid(), PARTIAL_FILE_SEQUENCE.fetch_add(1));
  auto bytes = download_partial(url, partial, settings);
  if (!bytes) return std::unexpected(bytes.error());

  // A rename replaces whatever is at the cache name, a link included, without following it.
  if (::rename(partial.c_str(), cache_file.c_str()) != 0) {
    // Built before std::remove, which may overwrite errno.
    MessageError rename_error = os_error("cannot move the download into place as", cache_file);
    std::remove(partial.c_str());
    if (is_regular_file_here(cache_file)) return use_cached(cache_file, "Using concurrently cached remote USD asset");
    return std::unexpected(rename_error);
  }
  auto canonical = canonical_of(cache_file);
  if (!canonical) return canonical;
  TARVEN_LOG_INFO(kLogTarget, "Downloaded remote USD asset: {} -> {} ({} bytes)", url, canonical->string(), *bytes);
  return canonical;
}

std::optional<fs::path> resolve_asset_path(const std::string& url, const RemoteDownloadSettings& settings) {
  auto path = fetch_remote_asset(url, settings);
  if (path) return std::move(*path);
  TARVEN_LOG_WARN(kLogTarget, "Failed to download remote USD asset {}: {}", url, path.error().message());
  return std::nullopt;
}

}  // namespace usd2vsd_rs::remote
