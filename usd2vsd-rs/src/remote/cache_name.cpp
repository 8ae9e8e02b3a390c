/*
 * Builds the cache file name of a URL from the readable last path segment, 16 hex digits of an MD5
 * over the whole URL, and an extension. The same URL gives the same name, so a later fetch can
 * find an earlier download.
 */
#include "usd2vsd_rs/remote/cache_name.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>

#include "tarven_utils/fault.hpp"

namespace usd2vsd_rs::remote {
namespace {

std::string md5_hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_md5(), nullptr) != 1)
    throw tarven_utils::Fault("MD5 digest failed");
  std::string out;
  for (unsigned int i = 0; i < size; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

}  // namespace

std::string cache_file_name(std::string_view url) {
  std::string_view base = url.substr(0, url.find_first_of("?#"));
  std::size_t slash = base.rfind('/');
  std::string_view segment = slash == std::string_view::npos ? base : base.substr(slash + 1);
  // A dot that is not the segment's first character starts the extension.
  std::size_t dot = segment.rfind('.');
  bool has_extension = dot != std::string_view::npos && dot > 0 && segment != "..";
  std::string_view stem = has_extension ? segment.substr(0, dot) : segment;
  std::string extension = has_extension ? std::string(segment.substr(dot)) : ".bin";
  // The query is cut from the stem but still hashed, so "?v=1" and "?v=2" get separate files.
  return fmt::format("{}_{}{}", stem, md5_hex(url).substr(0, 16), extension);
}

}  // namespace usd2vsd_rs::remote
