/*
 * Appends bytes to a file, with an optional buffer in front. BufferedWriter gathers small writes
 * and passes them to the inner ByteWriter when the next one would not fit or on flush; errors
 * travel back as error codes.
 */
#include "velkora_editor/log/byte_writer.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace velkora_editor::log {
namespace {

// Owns the descriptor and closes it on destruction; copying is deleted so that it is not closed
// twice.
class FileWriter final : public ByteWriter {
public:
  explicit FileWriter(int fd) : fd_(fd) {}
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter() override { ::close(fd_); }

  std::expected<void, std::error_code> write(std::string_view bytes) override {
    // The system call may take fewer bytes than offered: if 60 of 100 are written, the loop goes
    // on with the last 40.
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (errno == EINTR) continue;
        return std::unexpected(std::error_code(errno, std::system_category()));
      }
      // Treated as an error, since repeating a call that makes no progress could loop forever.
      if (written == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  // Bytes written to the descriptor are the kernel's already; there is nothing to hand on.
  std::expected<void, std::error_code> flush() override { return {}; }

private:
  int fd_;
};

}  // namespace

std::expected<std::unique_ptr<ByteWriter>, std::error_code> open_append(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  return std::make_unique<FileWriter>(fd);
}

BufferedWriter::BufferedWriter(std::unique_ptr<ByteWriter> inner, std::size_t capacity)
    : inner_(std::move(inner)), capacity_(capacity) {
  buffer_.reserve(capacity);
}

// With capacity 8 and 5 bytes buffered, a write of 4 first empties the buffer (9 > 8) and is then
// buffered itself.
std::expected<void, std::error_code> BufferedWriter::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > capacity_) {
    if (auto written = write_buffer(); !written) return written;
  }
  // The buffer is empty whenever this branch is taken, so large writes go straight through without
  // overtaking earlier bytes.
  if (bytes.size() >= capacity_) return inner_->write(bytes);
  buffer_.append(bytes);
  return {};
}

std::expected<void, std::error_code> BufferedWriter::flush() {
  if (auto written = write_buffer(); !written) return written;
  return inner_->flush();
}

std::expected<void, std::error_code> BufferedWriter::write_buffer() {
  if (buffer_.empty()) return {};
  auto written = inner_->write(buffer_);
  if (written) buffer_.clear();
  return written;
}

}  // namespace velkora_editor::log
