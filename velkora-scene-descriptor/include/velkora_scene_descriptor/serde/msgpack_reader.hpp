#pragma once

// Pull decoder over one MessagePack value held in memory.
//
// One forward pass with one marker of look-ahead: a reader that only looks at a
// marker to decide (optional values, enumerations) puts it back, and the next
// `take_marker` returns it. Lengths, counts and numbers after a marker are
// big-endian. Nothing is copied: strings and binary values are spans of the input.
//
// Nesting: entering an array, a map or an extension value (read, skipped or
// rejected) takes one level; the one past `tarven_utils::kMaxNestingDepth` open ones
// is "nesting deeper than {N} levels at byte {offset of its marker}". Binary values,
// strings and the one-entry map of an enumeration are free.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tarven_utils/nesting_limit.hpp>

#include "velkora_scene_descriptor/serde/read_error.hpp"

namespace velkora_scene_descriptor::serde {

/// The family of a marker byte.
enum class MarkerFamily : std::uint8_t { Nil, Boolean, Unsigned, Signed, Float, Str, Bin, Array, Map, Ext, Reserved };

MarkerFamily family_of(std::uint8_t marker);

/// "FixPos(1)", "FixStr(3)", "FixNeg(-2)", "Null", "U8", "Map16", "Reserved", ...
std::string marker_name(std::uint8_t marker);

/// A number as its marker wrote it.
struct MsgpackNumber {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
};

/// "wrong msgpack marker {name}"
ReadError wrong_marker(std::uint8_t marker);
/// "array had incorrect length, expected {count}"
ReadError length_mismatch(std::uint64_t count);
/// "string found to be invalid utf8: {...}" when `bytes` are not UTF-8.
std::optional<ReadError> utf8_failure(std::span<const std::uint8_t> bytes);

/// How deep the arrays, maps and extension values of the value at the start of `bytes`
/// nest, found by a walk that builds nothing and stops at the first malformed byte: at
/// least as deep as any reader of the value goes, and at most one level past
/// `tarven_utils::kMaxNestingDepth` (the walk stops there).
std::size_t msgpack_nesting(std::span<const std::uint8_t> bytes);

/// The bytes as text, without a check.
inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class MsgpackReader {
public:
  explicit MsgpackReader(std::span<const std::uint8_t> input) : input_(input) {}

  /// The look-ahead marker, or the next byte ("IO error while reading marker: ...").
  ReadResult<std::uint8_t> take_marker();
  /// Hands a taken marker to the next `take_marker`.
  void put_back(std::uint8_t marker) { lookahead_ = marker; }

  /// Bytes after the cursor.
  std::size_t remaining() const { return input_.size() - cursor_; }

  /// The length or count a str, bin, array, map or ext marker announces (carried
  /// in a fix marker, else read after it).
  ReadResult<std::uint32_t> read_length(std::uint8_t marker);
  /// `count` bytes of a str, bin or ext payload ("IO error while reading data:
  /// unexpected end of file" when fewer remain).
  ReadResult<std::span<const std::uint8_t>> take_bytes(std::size_t count);
  /// The number an integer or float marker announces.
  ReadResult<MsgpackNumber> read_number(std::uint8_t marker);

  /// Takes one nesting level for the value of the marker last taken ("nesting deeper
  /// than {N} levels at byte {offset}"; "nesting of {n} levels exceeds the stack left to
  /// read it at byte {offset}" when the stack runs short).
  ReadResult<void> enter();
  /// Gives the level back.
  void leave() { ++depth_left_; }

  /// Consumes one well-formed value of any family without building anything.
  ReadResult<void> skip_value();
  /// The walk of `skip_value`, telling the deepest nesting it met before it ended or
  /// failed: the most arrays and maps open at once, and one more.
  std::size_t skip_value_nesting();

  /// The error for a taken `marker` that a position described by `expecting` does
  /// not take: "invalid type: {found}, expected {expecting}", after consuming what
  /// the found text needs (a number's bytes, a string's text, an array's, map's or
  /// extension's header and a unit of the budget); "wrong msgpack marker Reserved".
  ReadError unexpected(std::uint8_t marker, std::string_view expecting);

  /// A variant tag of an enumeration whose variants are `names`, in index order:
  /// an unsigned integer (the index), or a str or bin holding a name.
  ReadResult<std::size_t> read_variant_tag(std::span<const std::string_view> names);

  /// Where the marker last taken from the input starts.
  std::size_t marker_offset() const { return marker_offset_; }

private:
  /// `width` big-endian bytes ("IO error while reading data: failed to fill whole buffer").
  ReadResult<std::uint64_t> read_big_endian(std::size_t width);
  /// One value of `skip_value`'s walk: a scalar or extension consumed, or an array's or
  /// map's header taken with a unit of the budget and its count of values pushed on `left`.
  ReadResult<void> skip_one(std::vector<std::uint64_t>& left);

  std::span<const std::uint8_t> input_;
  std::size_t cursor_ = 0;
  std::optional<std::uint8_t> lookahead_;
  /// Where the marker last taken from the input starts.
  std::size_t marker_offset_ = 0;
  std::size_t depth_left_ = tarven_utils::kMaxNestingDepth + 1;
};

}  // namespace velkora_scene_descriptor::serde
