#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "usd2vsd_rs/remote/remote.hpp"

namespace usd2vsd_rs::remote {

/// GETs the URL into the open file within the settings' bounds; the number of body bytes
/// written. Any final status other than 2xx is an error.
std::expected<std::uint64_t, velkora_usd_scene::MessageError> download_to_file(const std::string& url, int fd,
                                                                               const RemoteDownloadSettings& settings);

}  // namespace usd2vsd_rs::remote
