// Reading a record's fields from JSON by walking its field table (json.hpp).

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/json.hpp"

namespace velkora_scene_descriptor::serde::json_detail {
namespace {

template <class NextKey>
ReadResult<void> visit_fields_map(JsonReader& de, void* owner, std::span<const JsonField> fields, std::span<bool> seen,
                                  bool record_default, NextKey& next_key) {
  while (true) {
    ReadResult<std::optional<std::string>> key = next_key();
    if (!key) return fail<void>(key.error());
    if (!*key) break;
    const std::string& name = **key;
    const auto known = std::ranges::find_if(
        fields, [&](const JsonField& f) { return f.field.rule != FieldRule::Unkeyed && f.field.key == name; });
    if (known == fields.end()) {
      if (auto colon = de.parse_object_colon(); !colon) return fail<void>(colon.error());
      if (auto skipped = de.ignore_value(); !skipped) return fail<void>(skipped.error());
      continue;
    }
    const auto index = static_cast<std::size_t>(known - fields.begin());
    if (seen[index]) return fail<void>(duplicate_field(known->field.key));
    seen[index] = true;
    if (auto colon = de.parse_object_colon(); !colon) return fail<void>(colon.error());
    if (auto value = known->read(de, known->field.member(owner)); !value) return value;
  }
  if (auto missing = complete_unseen(owner, fields, seen, record_default)) return fail<void>(std::move(*missing));
  return {};
}

template <class HasNext, class LengthText>
ReadResult<void> visit_fields_seq(JsonReader& de, void* owner, std::span<const JsonField> fields, bool record_default,
                                  HasNext& has_next, const LengthText& length_text) {
  std::size_t position = 0;
  for (const JsonField& f : fields) {
    if (f.field.rule == FieldRule::Unkeyed) continue;
    ReadResult<bool> present = has_next();
    if (!present) return fail<void>(present.error());
    if (*present) {
      if (auto value = f.read(de, f.field.member(owner)); !value) return value;
    } else if (!complete_absent(owner, f.field, record_default, false)) {
      return fail<void>(invalid_length(position, length_text()));
    }
    ++position;
  }
  return {};
}

}  // namespace

ReadResult<void> read_field_table(JsonReader& de, void* owner, std::span<const JsonField> fields, std::span<bool> seen,
                                  bool record_default, std::string_view prefix, std::string_view name) {
  auto expecting = [&] { return std::string(prefix) + std::string(name); };
  auto length = [&] { return length_text(expecting(), keyed_count(fields)); };
  auto visit_map = [&](auto& next_key) { return visit_fields_map(de, owner, fields, seen, record_default, next_key); };
  auto visit_seq = [&](auto& has_next) {
    return visit_fields_seq(de, owner, fields, record_default, has_next, length);
  };
  return read_struct<void>(de, expecting, visit_map, visit_seq);
}

}  // namespace velkora_scene_descriptor::serde::json_detail
