#pragma once

// Bounds-checked little-endian reading of a binary crate file.
//
// A damaged crate can point anywhere, so every read checks its range first. Inside the
// crate reader a check that fails throws `CrateError` naming the part of the file being
// read, the byte offset there and the offending value ("FIELDSETS at byte 2188: field
// index 40 of 12"); the reader's entry point turns it into the error value
// "<file>: invalid USD crate file: <what>".

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace usd::crate {

static_assert(std::endian::native == std::endian::little, "crate files are read on little-endian machines only");

struct CrateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// A place in the file: the part being read (a section name of the table of contents, or
/// BOOTSTRAP, TOC and VALUES for the header, the table itself and the value data) and a
/// byte offset from the start of the file.
struct Where {
  std::string_view part;
  std::uint64_t offset = 0;
};

[[noreturn]] inline void fail(Where where, const std::string& what) {
  throw CrateError(fmt::format("{} at byte {}: {}", where.part, where.offset, what));
}

/// A cursor over a range of the file, or over bytes decoded from a compressed blob of it.
/// Positions are offsets in the bytes read: file offsets for a range of the file.
class ByteReader {
 public:
  /// Bytes [begin, end) of `file`, read as `part`; `end_name` is what ends them in
  /// messages ("the section", "the file").
  ByteReader(std::string_view file, std::string_view part, std::uint64_t begin, std::uint64_t end,
             std::string_view end_name)
      : bytes_(file.substr(0, end)), part_(part), end_name_(end_name), position_(begin) {}

  /// Bytes decoded from the compressed blob at file offset `origin`; errors in them name
  /// the blob's offset.
  static ByteReader decoded(std::string_view data, std::string_view part, std::uint64_t origin) {
    ByteReader reader(data, part, 0, data.size(), "the decoded data");
    reader.origin_ = origin;
    return reader;
  }

  std::uint64_t position() const { return position_; }
  std::uint64_t size() const { return bytes_.size(); }
  std::uint64_t remaining() const { return bytes_.size() - position_; }
  std::string_view part() const { return part_; }

  /// The place of the cursor in the file.
  Where here() const { return at(position_); }
  /// The place of a position in the file.
  Where at(std::uint64_t position) const { return {part_, origin_ ? *origin_ : position}; }
  [[noreturn]] void fail(const std::string& what) const { crate::fail(here(), what); }

  void seek(std::uint64_t offset, std::string_view what) {
    if (offset > bytes_.size()) fail(fmt::format("{} offset {} is outside {}", what, offset, end_name_));
    position_ = offset;
  }

  /// `count` bytes from the cursor, which moves past them.
  std::string_view take(std::uint64_t count, std::string_view what) {
    if (count > remaining())
      fail(fmt::format("{} ({} bytes) runs past the end of {} ({} bytes left)", what, count, end_name_, remaining()));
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

  /// A uint64 count of items of `item_size` bytes each that must still fit before the end.
  std::uint64_t read_count(std::uint64_t item_size, std::string_view what) {
    Where where = here();
    auto count = read<std::uint64_t>(what);
    if (item_size > 0 && count > remaining() / item_size) {
      crate::fail(where, fmt::format("{} count {} exceeds {} ({} bytes left for {}-byte items)", what, count,
                                     end_name_, remaining(), item_size));
    }
    return count;
  }

 private:
  std::string_view bytes_;
  std::string_view part_;
  std::string_view end_name_;
  std::uint64_t position_ = 0;
  std::optional<std::uint64_t> origin_;
};

}  // namespace usd::crate
