// Reading a record's fields from MessagePack by walking its field table (msgpack.hpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/msgpack.hpp"

namespace velkora_scene_descriptor::serde::msgpack_detail {
namespace {

/// The position in `fields` of the keyed field a map key names, or none for an
/// unknown key.
ReadResult<std::optional<std::size_t>> read_field_key(MsgpackReader& rd, std::span<const MsgpackField> fields) {
  using Key = std::optional<std::size_t>;
  // Taking the marker first lets one key be read either as an integer position or as text,
  // whichever family it belongs to.
  ReadResult<std::uint8_t> marker = rd.take_marker();
  if (!marker) return fail<Key>(std::move(marker.error()));
  const MarkerFamily family = family_of(*marker);
  if (family == MarkerFamily::Unsigned) {
    ReadResult<MsgpackNumber> number = rd.read_number(*marker);
    if (!number) return fail<Key>(std::move(number.error()));
    // An integer key counts keyed fields only, while the returned index counts the whole table.
    // With one unkeyed field followed by two keyed ones, key 1 gives index 2.
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].field.rule == FieldRule::Unkeyed) continue;
      if (position++ == number->unsigned_value) return Key(i);
    }
    return Key();
  }
  if (family != MarkerFamily::Str && family != MarkerFamily::Bin) {
    return fail<Key>(rd.unexpected(*marker, "field identifier"));
  }
  ReadResult<std::uint32_t> length = rd.read_length(*marker);
  if (!length) return fail<Key>(std::move(length.error()));
  ReadResult<std::span<const std::uint8_t>> bytes = rd.take_bytes(*length);
  if (!bytes) return fail<Key>(std::move(bytes.error()));
  // Bytes that are not UTF-8 match no key; they are compared all the same.
  const std::string_view name = as_text(*bytes);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].field.rule != FieldRule::Unkeyed && fields[i].field.key == name) return Key(i);
  }
  return Key();
}

// Entries may come in any order. `seen` needs a slot for each field, all false on entry; it
// catches a repeated key and tells complete_unseen which fields had no entry.
ReadResult<void> visit_fields_map(MsgpackReader& rd, void* owner, std::span<const MsgpackField> fields,
                                  std::span<bool> seen, bool record_default, std::uint32_t count) {
  for (std::uint32_t entry = 0; entry < count; ++entry) {
    ReadResult<std::optional<std::size_t>> key = read_field_key(rd, fields);
    if (!key) return fail<void>(std::move(key.error()));
    if (!*key) {
      // The value of an unknown key must still be consumed, or the next pass would take it for a
      // key.
      if (auto skipped = rd.skip_value(); !skipped) return fail<void>(std::move(skipped.error()));
      continue;
    }
    const MsgpackField& f = fields[**key];
    // Checked before the value is read, so a repeated key fails without overwriting the member
    // already filled.
    if (seen[**key]) return fail<void>(duplicate_field(f.field.key));
    seen[**key] = true;
    if (auto value = f.read(rd, f.field.member(owner)); !value) return value;
  }
  if (auto missing = complete_unseen(owner, fields, seen, record_default)) return fail<void>(std::move(*missing));
  return {};
}

// Matches elements to keyed fields by order; an unkeyed field uses up no element.
template <class LengthText>
ReadResult<void> visit_fields_seq(const Elements& elements, void* owner, std::span<const MsgpackField> fields,
                                  bool record_default, const LengthText& length_text) {
  std::size_t position = 0;
  for (const MsgpackField& f : fields) {
    if (f.field.rule == FieldRule::Unkeyed) continue;
    if (position < elements.count) {
      void* member = f.field.member(owner);
      // When the elements are raw bytes, each field takes one byte directly; otherwise its reader
      // decodes a whole value from the stream.
      ReadResult<void> value =
          elements.bytes ? f.read_byte((*elements.bytes)[position], member) : f.read(elements.rd, member);
      if (!value) return value;
    } else if (!complete_absent(owner, f.field, record_default, false)) {
      // Fields past the end may be completed without an element, so `position` can exceed
      // elements.count when one finally cannot be.
      return fail<void>(invalid_length(position, length_text()));
    }
    ++position;
  }
  // After the loop `position` is the number of keyed fields: an array of 3 elements for 2 keyed
  // fields fails with an expected length of 2.
  if (elements.is_array() && elements.count > position) return fail<void>(length_mismatch(position));
  return {};
}

}  // namespace

// Accepts a record as a map or in a form read_elements takes. The member readers write straight
// into `owner`, so a failed read can leave it partly filled.
ReadResult<void> read_field_table(MsgpackReader& rd, void* owner, std::span<const MsgpackField> fields,
                                  std::span<bool> seen, bool record_default, std::string_view prefix,
                                  std::string_view name) {
  auto expecting = [&] { return std::string(prefix) + std::string(name); };
  ReadResult<std::uint8_t> marker = rd.take_marker();
  if (!marker) return fail<void>(std::move(marker.error()));
  if (family_of(*marker) == MarkerFamily::Map) {
    ReadResult<std::uint32_t> count = rd.read_length(*marker);
    if (!count) return fail<void>(std::move(count.error()));
    if (auto r = rd.enter(); !r) return fail<void>(std::move(r.error()));
    ReadResult<void> value = visit_fields_map(rd, owner, fields, seen, record_default, *count);
    // Gives back the level taken by enter(), once the last entry has been read.
    if (value) rd.leave();
    return value;
  }
  // Built only when a length error needs the text; it counts keyed fields, as the sequence reader
  // does.
  auto length = [&] { return length_text(expecting(), keyed_count(fields)); };
  return read_elements<void>(rd, *marker, expecting, [&](const Elements& elements) {
    return visit_fields_seq(elements, owner, fields, record_default, length);
  });
}

}  // namespace velkora_scene_descriptor::serde::msgpack_detail
