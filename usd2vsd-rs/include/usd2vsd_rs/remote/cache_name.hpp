#pragma once

#include <string>
#include <string_view>

namespace usd2vsd_rs::remote {

/// "<stem>_<hash><extension>" of a URL: the stem and extension of the last path segment
/// (query and fragment cut off; ".bin" without an extension) and the first 16 lowercase
/// hexadecimal digits of the MD5 digest of the whole URL.
std::string cache_file_name(std::string_view url);

}  // namespace usd2vsd_rs::remote
