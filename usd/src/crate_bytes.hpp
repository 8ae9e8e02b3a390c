#pragma once

// Bounds-checked little-endian reading of a binary crate file.
//
// A damaged crate can point anywhere, so every read checks its range first. Inside the
// crate reader a check that fails throws `CrateError`; the reader's entry point turns it
// into the error value "<file>: invalid USD crate file: <what>".

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace usd::crate {

static_assert(std::endian::native == std::endian::little, "crate files are read on little-endian machines only");

struct CrateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& what) { throw CrateError(what); }

/// A cursor over the whole file.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint64_t position() const { return position_; }
  std::uint64_t size() const { return bytes_.size(); }
  std::uint64_t remaining() const { return bytes_.size() - position_; }

  void seek(std::uint64_t offset, std::string_view what) {
    if (offset > bytes_.size()) fail(std::string(what) + " offset " + std::to_string(offset) + " is past the end");
    position_ = offset;
  }

  /// `count` bytes from the cursor, which moves past them.
  std::string_view take(std::uint64_t count, std::string_view what) {
    if (count > remaining()) fail(std::string(what) + " runs past the end of the file");
    std::string_view out = bytes_.substr(position_, count);
    position_ += count;
    return out;
  }

  template <class T>
  T read(std::string_view what) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::string_view raw = take(sizeof(T), what);
    T value;
    std::memcpy(&value, raw.data(), sizeof(T));
    return value;
  }

  /// A count of items of `item_size` bytes each that must still fit in the file.
  std::uint64_t read_count(std::uint64_t item_size, std::string_view what) {
    auto count = read<std::uint64_t>(what);
    if (item_size > 0 && count > remaining() / item_size)
      fail(std::string(what) + " count " + std::to_string(count) + " exceeds the file");
    return count;
  }

 private:
  std::string_view bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace usd::crate
