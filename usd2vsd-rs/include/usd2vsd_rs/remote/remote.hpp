#pragma once

// Remote assets (http and https URLs) downloaded into a cache private to this user, under
// the system's temporary folder, so that a scene only ever refers to local files.
//
// The cache lives in "<temp>/velkora-usd-<uid>/remote_assets": both folders are made 0700
// and must be real folders owned by this user without group or other permission bits. A
// file is downloaded once and reused by every later request, in this process and others;
// concurrent requests for one URL serialise on a lock file beside the cache file. Nothing
// in the cache is followed through a link.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "velkora_usd_scene/message_error.hpp"

namespace usd2vsd_rs::remote {

/// Bounds of one download; a silent or endless server fails instead of hanging the import.
struct RemoteDownloadSettings {
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
  /// The transfer fails when it stays below `low_speed_bytes_per_second` for `low_speed_time`.
  std::int64_t low_speed_bytes_per_second = 1024;
  std::chrono::seconds low_speed_time{30};
  std::chrono::milliseconds max_transfer_time{std::chrono::minutes(10)};
  /// Redirects followed, to http and https only.
  long max_redirects = 5;
  std::uint64_t max_body_bytes = 536870912;
};

/// The canonical path of the URL's cache file, downloading it first when it is not cached.
/// A URL not beginning with "http://" or "https://" fails with "not a remote URL: {}"; a
/// final status other than 2xx fails and caches nothing.
std::expected<std::filesystem::path, velkora_usd_scene::MessageError> fetch_remote_asset(
    const std::string& url, const RemoteDownloadSettings& settings = {});

/// `fetch_remote_asset`, a failure logged as a warning and turned into none.
std::optional<std::filesystem::path> resolve_asset_path(const std::string& url,
                                                        const RemoteDownloadSettings& settings = {});

/// URL → local path, or none when its download failed; every URL is fetched on its own
/// thread. A URL whose worker could not run to its end is left out.
std::map<std::string, std::optional<std::filesystem::path>> prefetch_assets(const std::set<std::string>& urls,
                                                                            const RemoteDownloadSettings& settings = {});

}  // namespace usd2vsd_rs::remote
