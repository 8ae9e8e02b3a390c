/*
 * Decodes MessagePack from a byte span, one marker at a time: take_marker yields the byte,
 * family_of sorts it, and read_length, read_number or take_bytes consume what follows. These steps
 * share a cursor, a held marker and a count of nesting levels left, so a marker must go to its
 * matching read before the next one is taken. Skipping a value and describing an unexpected one
 * are built from the same steps. Failures come back as ReadError values.
 */
#include "velkora_scene_descriptor/serde/msgpack_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "velkora_scene_descriptor/serde/data_errors.hpp"
#include "velkora_scene_descriptor/serde/reader_stack.hpp"
#include "velkora_scene_descriptor/serde/utf8_error.hpp"

#include <tarven_utils/nesting_limit.hpp>
#include <tarven_utils/utf8.hpp>

namespace velkora_scene_descriptor::serde {

namespace {

// Input cut off inside a number or length, or before a marker, reports this text; a payload cut
// short reports end_of_file.
constexpr std::string_view fill_failure = "failed to fill whole buffer";
constexpr std::string_view end_of_file = "unexpected end of file";

ReadError marker_read_error() { return {fmt::format("IO error while reading marker: {}", fill_failure)}; }
ReadError data_read_error(std::string_view cause) { return {fmt::format("IO error while reading data: {}", cause)}; }

/// Bytes of the number after an integer or float marker.
std::size_t number_width(std::uint8_t marker) {
  switch (marker) {
    case 0xCC: case 0xD0: return 1;
    case 0xCD: case 0xD1: return 2;
    case 0xCA: case 0xCE: case 0xD2: return 4;
    case 0xCB: case 0xCF: case 0xD3: return 8;
    default: return 0;  // fixints carry their value
  }
}

}  // namespace

// The order of the tests matters: `m <= 0x8F` means 0x80 to 0x8F only because smaller bytes have
// already returned as Unsigned.
MarkerFamily family_of(std::uint8_t m) {
  if (m <= 0x7F || (m >= 0xCC && m <= 0xCF)) return MarkerFamily::Unsigned;
  if (m >= 0xE0 || (m >= 0xD0 && m <= 0xD3)) return MarkerFamily::Signed;
  if (m <= 0x8F || m == 0xDE || m == 0xDF) return MarkerFamily::Map;
  if (m <= 0x9F || m == 0xDC || m == 0xDD) return MarkerFamily::Array;
  if (m <= 0xBF || (m >= 0xD9 && m <= 0xDB)) return MarkerFamily::Str;
  switch (m) {
    case 0xC0: return MarkerFamily::Nil;
    case 0xC1: return MarkerFamily::Reserved;
    case 0xC2: case 0xC3: return MarkerFamily::Boolean;
    case 0xC4: case 0xC5: case 0xC6: return MarkerFamily::Bin;
    case 0xCA: case 0xCB: return MarkerFamily::Float;
    default: return MarkerFamily::Ext;  // C7 to C9, D4 to D8
  }
}

std::string marker_name(std::uint8_t m) {
  if (m <= 0x7F) return fmt::format("FixPos({})", m);
  if (m <= 0x8F) return fmt::format("FixMap({})", m & 0x0F);
  if (m <= 0x9F) return fmt::format("FixArray({})", m & 0x0F);
  if (m <= 0xBF) return fmt::format("FixStr({})", m & 0x1F);
  // The cast gives the fixint its negative value, so 0xFF is shown as FixNeg(-1).
  if (m >= 0xE0) return fmt::format("FixNeg({})", static_cast<std::int8_t>(m));
  static constexpr std::string_view names[] = {
      "Null",  "Reserved", "False",   "True",    "Bin8",     "Bin16",    "Bin32",    "Ext8",
      "Ext16", "Ext32",    "F32",     "F64",     "U8",       "U16",      "U32",      "U64",
      "I8",    "I16",      "I32",     "I64",     "FixExt1",  "FixExt2",  "FixExt4",  "FixExt8",
      "FixExt16", "Str8",  "Str16",   "Str32",   "Array16",  "Array32",  "Map16",    "Map32"};
  // Only 0xC0 to 0xDF get here, one for each of the 32 names in byte order: 0xD9 is entry 25,
  // Str8.
  return std::string(names[m - 0xC0]);
}

ReadError wrong_marker(std::uint8_t marker) { return {fmt::format("wrong msgpack marker {}", marker_name(marker))}; }

ReadError length_mismatch(std::uint64_t count) {
  return {fmt::format("array had incorrect length, expected {}", count)};
}

std::optional<ReadError> utf8_failure(std::span<const std::uint8_t> bytes) {
  std::optional<Utf8Error> bad = first_utf8_error(as_text(bytes));
  if (!bad) return std::nullopt;
  return ReadError{fmt::format("string found to be invalid utf8: {}", bad->text())};
}

ReadResult<std::uint8_t> MsgpackReader::take_marker() {
  // A held marker is handed out once, leaving the cursor and marker_offset_ as they are.
  if (lookahead_) {
    const std::uint8_t marker = *lookahead_;
    lookahead_.reset();
    return marker;
  }
  if (cursor_ == input_.size()) return std::unexpected(marker_read_error());
  // Kept before the cursor moves, because enter() reports this offset after the length bytes have
  // been read too.
  marker_offset_ = cursor_;
  return input_[cursor_++];
}

ReadResult<std::uint64_t> MsgpackReader::read_big_endian(std::size_t width) {
  if (remaining() < width) {
    // A failed read uses up the rest of the input, so the leftover bytes cannot be taken for a new
    // value.
    cursor_ = input_.size();
    return std::unexpected(data_read_error(fill_failure));
  }
  std::uint64_t value = 0;
  // The first byte ends up highest: 0x01 0x02 gives 258. A width of 0 gives 0.
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | input_[cursor_++];
  return value;
}

// The result counts bytes for strings, bin and extensions, elements for arrays, and key-value
// pairs for maps. The type byte of an extension is not included.
ReadResult<std::uint32_t> MsgpackReader::read_length(std::uint8_t m) {
  std::size_t width = 0;
  switch (m) {
    case 0xC4: case 0xC7: case 0xD9: width = 1; break;
    case 0xC5: case 0xC8: case 0xDA: case 0xDC: case 0xDE: width = 2; break;
    case 0xC6: case 0xC9: case 0xDB: case 0xDD: case 0xDF: width = 4; break;
    case 0xD4: return 1;
    case 0xD5: return 2;
    case 0xD6: return 4;
    case 0xD7: return 8;
    case 0xD8: return 16;
    default:
      // A fixstr keeps its length in five bits, the other fix forms in four: 0xB3 gives 19, 0x93
      // gives 3.
      if (m >= 0xA0 && m <= 0xBF) return m & 0x1Fu;
      return m & 0x0Fu;  // fixmap, fixarray
  }
  ReadResult<std::uint64_t> length = read_big_endian(width);
  if (!length) return std::unexpected(std::move(length.error()));
  // At most four bytes were read, so the cast loses nothing.
  return static_cast<std::uint32_t>(*length);
}

// The returned span points into the input and is valid only as long as those bytes are. Comparing
// with remaining() avoids adding an untested count to the cursor.
ReadResult<std::span<const std::uint8_t>> MsgpackReader::take_bytes(std::size_t count) {
  if (remaining() < count) {
    cursor_ = input_.size();
    return std::unexpected(data_read_error(end_of_file));
  }
  const auto bytes = input_.subspan(cursor_, count);
  cursor_ += count;
  return bytes;
}

// The marker must be of the Unsigned, Signed or Float family. The unsigned paths set only the
// value and rely on a new MsgpackNumber starting as Kind::Unsigned.
ReadResult<MsgpackNumber> MsgpackReader::read_number(std::uint8_t m) {
  MsgpackNumber number;
  if (m <= 0x7F) {
    number.unsigned_value = m;
    return number;
  }
  if (m >= 0xE0) {
    number.kind = MsgpackNumber::Kind::Signed;
    number.signed_value = static_cast<std::int8_t>(m);
    return number;
  }
  const std::size_t width = number_width(m);
  ReadResult<std::uint64_t> bits = read_big_endian(width);
  if (!bits) return std::unexpected(std::move(bits.error()));
  if (m == 0xCA) {
    number.kind = MsgpackNumber::Kind::Float;
    number.float_value = std::bit_cast<float>(static_cast<std::uint32_t>(*bits));
  } else if (m == 0xCB) {
    number.kind = MsgpackNumber::Kind::Float;
    number.float_value = std::bit_cast<double>(*bits);
  } else if (m >= 0xD0) {
    // Two's complement of `width` bytes, sign-extended to 64 bits.
    number.kind = MsgpackNumber::Kind::Signed;
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    // The left shift moves the sign bit to bit 63 and the signed right shift copies it down. For
    // the single byte 0xFE the shift is 56 and the result -2; for eight bytes it is 0.
    number.signed_value = static_cast<std::int64_t>(*bits << shift) >> shift;
  } else {
    number.unsigned_value = *bits;
  }
  return number;
}

// Each successful call needs a leave() once the value is done. The level is taken before the test:
// with depth_left_ at 2 one more level fits and the next fails.
ReadResult<void> MsgpackReader::enter() {
  if (--depth_left_ == 0) {
    return std::unexpected(
        ReadError{fmt::format("{} at byte {}", tarven_utils::nesting_too_deep_message(), marker_offset_)});
  }
  // Even within the depth limit, a level is refused when too little of the stack is left.
  if (!stack_allows_level()) {
    // depth_left_ is already lowered, so the count includes the level being entered.
    const std::size_t levels = tarven_utils::kMaxNestingDepth + 1 - depth_left_;
    return std::unexpected(
        ReadError{fmt::format("{} at byte {}", tarven_utils::nesting_outruns_stack_message(levels), marker_offset_)});
  }
  return {};
}

ReadResult<void> MsgpackReader::skip_value() {
  // Values still to skip in each array or map entered, innermost last: the walk is a loop,
  // so a value nested to the limit needs no more of the stack than a flat one.
  std::vector<std::uint64_t> left;
  do {
    // Counted off before the value is read, because skip_one may push a container and back() would
    // then be the wrong count.
    if (!left.empty()) --left.back();
    if (auto r = skip_one(left); !r) return r;
    // A loop, since the end of an inner container can also end the ones around it. For [[1], 2]
    // the counts go {2}, {1,1}, {1,0}, {1}, {0}, then empty. An empty container pushes 0 and is
    // closed here at once.
    while (!left.empty() && left.back() == 0) {
      left.pop_back();
      leave();
    }
  } while (!left.empty());
  return {};
}

// Broken input is no error here: the walk stops and the depth reached so far counts. A lone number
// gives 1 and [[1]] gives 3.
std::size_t MsgpackReader::skip_value_nesting() {
  // The open arrays and maps, and one more for a value inside the innermost: an
  // extension value, or the level past the limit where the walk fails.
  std::vector<std::uint64_t> left;
  std::size_t deepest = 0;
  do {
    if (!left.empty()) --left.back();
    if (!skip_one(left)) break;
    // Taken before the closing loop, which would otherwise remove an empty array before it was
    // counted.
    deepest = std::max(deepest, left.size());
    while (!left.empty() && left.back() == 0) {
      left.pop_back();
      leave();
    }
  } while (!left.empty());
  return deepest + 1;
}

// Walks with a reader of its own, so no other reader's cursor or depth changes.
std::size_t msgpack_nesting(std::span<const std::uint8_t> bytes) {
  MsgpackReader walk(bytes);
  return walk.skip_value_nesting();
}

// Consumes a scalar, string or extension whole, but only the header of an array or map. For those
// it enters a level and pushes the number of values that follow; the caller must skip them and
// call leave().
ReadResult<void> MsgpackReader::skip_one(std::vector<std::uint64_t>& left) {
  ReadResult<std::uint8_t> marker = take_marker();
  if (!marker) return std::unexpected(std::move(marker.error()));
  const std::uint8_t m = *marker;
  switch (family_of(m)) {
    case MarkerFamily::Nil:
    case MarkerFamily::Boolean: return {};
    case MarkerFamily::Unsigned:
    case MarkerFamily::Signed:
    case MarkerFamily::Float: {
      auto number = read_number(m);
      if (!number) return std::unexpected(std::move(number.error()));
      return {};
    }
    case MarkerFamily::Str:
    case MarkerFamily::Bin: {
      auto length = read_length(m);
      if (!length) return std::unexpected(std::move(length.error()));
      auto bytes = take_bytes(*length);
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      return {};
    }
    case MarkerFamily::Ext: {
      auto length = read_length(m);
      if (!length) return std::unexpected(std::move(length.error()));
      // An extension takes a level as a container does, but has no values to push, so it is left
      // again right here.
      if (auto r = enter(); !r) return r;
      if (auto type = read_big_endian(1); !type) return std::unexpected(std::move(type.error()));
      if (auto data = take_bytes(*length); !data) return std::unexpected(std::move(data.error()));
      leave();
      return {};
    }
    case MarkerFamily::Array:
    case MarkerFamily::Map: {
      auto length = read_length(m);
      if (!length) return std::unexpected(std::move(length.error()));
      if (auto r = enter(); !r) return r;
      // Each map entry is a key and a value, so 3 pairs push 6. Widening before doubling keeps a
      // 32-bit count from overflowing.
      left.push_back(family_of(m) == MarkerFamily::Map ? 2 * std::uint64_t(*length) : *length);
      return {};
    }
    case MarkerFamily::Reserved: break;
  }
  return std::unexpected(wrong_marker(m));
}

// Reads on past the marker to describe what was found, so cut-off input, bad UTF-8 in a string or
// too deep nesting is reported instead of the type mismatch. Of an array, map or extension only
// the length is read, and the level entered is not left.
ReadError MsgpackReader::unexpected(std::uint8_t m, std::string_view expecting) {
  switch (family_of(m)) {
    case MarkerFamily::Nil: return invalid_type("unit value", expecting);
    case MarkerFamily::Boolean: return invalid_type(found::boolean(m == 0xC3), expecting);
    case MarkerFamily::Unsigned:
    case MarkerFamily::Signed:
    case MarkerFamily::Float: {
      auto number = read_number(m);
      if (!number) return std::move(number.error());
      switch (number->kind) {
        case MsgpackNumber::Kind::Unsigned: return invalid_type(found::integer(number->unsigned_value), expecting);
        case MsgpackNumber::Kind::Signed: return invalid_type(found::integer(number->signed_value), expecting);
        case MsgpackNumber::Kind::Float: break;
      }
      return invalid_type(found::floating(number->float_value), expecting);
    }
    case MarkerFamily::Str:
    case MarkerFamily::Bin: {
      auto length = read_length(m);
      if (!length) return std::move(length.error());
      auto bytes = take_bytes(*length);
      if (!bytes) return std::move(bytes.error());
      if (family_of(m) == MarkerFamily::Bin) return invalid_type("byte array", expecting);
      if (auto bad = utf8_failure(*bytes)) return std::move(*bad);
      return invalid_type(found::string(as_text(*bytes)), expecting);
    }
    case MarkerFamily::Array:
    case MarkerFamily::Map:
    case MarkerFamily::Ext: {
      auto length = read_length(m);
      if (!length) return std::move(length.error());
      if (auto r = enter(); !r) return std::move(r.error());
      if (family_of(m) == MarkerFamily::Array) return invalid_type(found::sequence, expecting);
      if (family_of(m) == MarkerFamily::Map) return invalid_type(found::map, expecting);
      return invalid_type("newtype struct", expecting);
    }
    case MarkerFamily::Reserved: break;
  }
  return wrong_marker(m);
}

// A tag is either an index into `names` or one of the names as text; both return the index.
ReadResult<std::size_t> MsgpackReader::read_variant_tag(std::span<const std::string_view> names) {
  ReadResult<std::uint8_t> marker = take_marker();
  if (!marker) return std::unexpected(std::move(marker.error()));
  const std::uint8_t m = *marker;
  const MarkerFamily family = family_of(m);
  if (family == MarkerFamily::Unsigned) {
    auto number = read_number(m);
    if (!number) return std::unexpected(std::move(number.error()));
    // Compared at full width before the cast: with 3 names, 2 is accepted and 3 is an error.
    if (number->unsigned_value < names.size()) return static_cast<std::size_t>(number->unsigned_value);
    return std::unexpected(invalid_value(found::integer(number->unsigned_value),
                                         fmt::format("variant index 0 <= i < {}", names.size())));
  }
  if (family != MarkerFamily::Str && family != MarkerFamily::Bin) return std::unexpected(unexpected(m, "variant identifier"));
  auto length = read_length(m);
  if (!length) return std::unexpected(std::move(length.error()));
  auto bytes = take_bytes(*length);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Only a str tag must be valid UTF-8; a bin tag goes straight to the comparison.
  if (family == MarkerFamily::Str) {
    if (auto bad = utf8_failure(*bytes)) return std::unexpected(std::move(*bad));
  }
  const std::string_view text = as_text(*bytes);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  // A bin tag may hold any bytes: it is shown as text with U+FFFD for each bad sequence.
  return std::unexpected(unknown_variant(tarven_utils::text::utf8_lossy(text), names));
}

}  // namespace velkora_scene_descriptor::serde
