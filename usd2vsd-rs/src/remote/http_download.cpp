/*
 * Performs one blocking GET with libcurl and writes the body straight to a descriptor that the
 * caller owns. curl_easy_perform hands each chunk to write_body, and the two sides share a
 * BodySink in which the callback leaves the byte count and its reason for aborting. That reason is
 * examined before curl's result code, because curl reports an aborted callback only as a general
 * write error.
 */
#include "http_download.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "tarven_utils/fault.hpp"

namespace usd2vsd_rs::remote {
namespace {

using velkora_usd_scene::MessageError;

// The descriptor is borrowed and is not closed here. written stays at or below limit, which the
// size check in write_body relies on.
struct BodySink {
  int fd;
  std::uint64_t limit;
  std::uint64_t written = 0;
  bool too_large = false;
  int write_errno = 0;
};

/// Appends a chunk of the body to the file; 0 (which aborts the transfer) past the limit
/// or on a write error.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  std::size_t bytes = size * count;
  // Subtracting cannot wrap, as adding could. With a limit of 100 and 90 written, a chunk of 10
  // passes and one of 11 aborts.
  if (bytes > sink.limit - sink.written) {
    sink.too_large = true;
    return 0;
  }
  std::size_t done = 0;
  // write may take only part of the chunk, so the loop resumes at done. A signal just repeats the
  // call, and a result of 0, which sets no errno, is recorded as EIO.
  while (done < bytes) {
    ssize_t put = ::write(sink.fd, data + done, bytes - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      sink.write_errno = put < 0 ? errno : EIO;
      return 0;
    }
    done += static_cast<std::size_t>(put);
  }
  sink.written += bytes;
  return bytes;
}

// Downloads can start on several threads, and call_once makes them wait for a single
// initialisation. If it throws, the flag stays unset and the next caller tries again.
void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw tarven_utils::Fault("curl_global_init failed");
  });
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

std::expected<std::uint64_t, MessageError> download_to_file(const std::string& url, int fd,
                                                            const RemoteDownloadSettings& settings) {
  initialise_curl_once();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::unexpected(MessageError{fmt::format("cannot start a download of {}", url)});
  CURL* handle = curl.get();
  BodySink sink{fd, settings.max_body_bytes};
  char error_text[CURL_ERROR_SIZE] = "";

  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // Redirects get the same scheme limit as the first request, so a server cannot send the transfer
  // on to a file: URL.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.max_redirects);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.max_transfer_time.count()));
  // A transfer slower than this rate for the whole low-speed time is ended, so a stalled server
  // need not use up the full transfer time.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings.low_speed_bytes_per_second));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.low_speed_time.count()));
  // Lets curl refuse a body whose announced length is too large; a body without an announced
  // length is bounded by write_body.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.max_body_bytes));
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its timeouts, which does not work with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &write_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);

  CURLcode result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (sink.too_large || result == CURLE_FILESIZE_EXCEEDED)
    return std::unexpected(MessageError{
        fmt::format("remote asset {} is larger than {} bytes", url, settings.max_body_bytes)});
  if (sink.write_errno != 0)
    return std::unexpected(
        MessageError{fmt::format("cannot write the download of {}: {}", url, std::strerror(sink.write_errno))});
  // CURLOPT_FAILONERROR covers statuses from 400 up. Others outside 2xx, such as a 304, end with
  // CURLE_OK and are caught by the range check.
  if (result == CURLE_HTTP_RETURNED_ERROR || (result == CURLE_OK && (status < 200 || status > 299)))
    return std::unexpected(MessageError{fmt::format("remote asset {} answered with HTTP status {}", url, status)});
  if (result != CURLE_OK)
    return std::unexpected(MessageError{fmt::format("download of {} failed: {}", url,
                                                    error_text[0] != '\0' ? error_text : curl_easy_strerror(result))});
  return sink.written;
}

}  // namespace usd2vsd_rs::remote
