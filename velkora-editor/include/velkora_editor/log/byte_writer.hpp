#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace velkora_editor::log {

/// Where the simulation log's bytes go: the file, or a test's writer.
class ByteWriter {
public:
  virtual ~ByteWriter() = default;
  /// Writes all of `bytes`.
  virtual std::expected<void, std::error_code> write(std::string_view bytes) = 0;
  virtual std::expected<void, std::error_code> flush() = 0;
};

/// Opens `path` for appending, creating it with mode 0666 (before the umask) and never
/// truncating it.
std::expected<std::unique_ptr<ByteWriter>, std::error_code> open_append(const std::string& path);

/// Collects writes into a buffer of `capacity` bytes and hands them on when it fills
/// and on `flush`.
class BufferedWriter {
public:
  BufferedWriter(std::unique_ptr<ByteWriter> inner, std::size_t capacity);

  std::expected<void, std::error_code> write(std::string_view bytes);
  /// Hands the buffer's bytes to the inner writer.
  std::expected<void, std::error_code> write_buffer();
  /// Writes the buffer out, then flushes the inner writer.
  std::expected<void, std::error_code> flush();

private:

  std::unique_ptr<ByteWriter> inner_;
  std::size_t capacity_;
  std::string buffer_;
};

}  // namespace velkora_editor::log
