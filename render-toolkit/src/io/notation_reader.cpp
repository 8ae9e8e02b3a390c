/*
 * Turns parsed notation values into C++ types and reports mismatches with the position of the
 * value at fault. `RecordReader::open` checks a record's name and fields up front, after which
 * `required` and `optional` look fields up, and the `read_` functions convert what they find.
 * Readers, spans, views and item pointers refer into the value tree instead of copying it, so the
 * tree has to outlive them and stay unchanged.
 */
#include "render_toolkit/io/notation_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace render_toolkit::io::notation {

namespace {

// Gives a list such as "`None`, `Some`" for error messages.
std::string one_of(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += fmt::format("{}`{}`", i > 0 ? ", " : "", names[i]);
  return out;
}

const char* kind_name(const Value& value) {
  // The indices follow the order of the alternatives in `Value::kind`; reordering those would put
  // wrong names into the messages without a compile error.
  switch (value.kind.index()) {
    case 0: return "a record";
    case 1: return "a variant";
    case 2: return "a list";
    case 3: return "a number";
    case 4: return "a string";
    default: return "a boolean";
  }
}

std::unexpected<std::string> expected_kind(const Value& value, std::string_view wanted) {
  return std::unexpected(error_at(value.at, fmt::format("expected {}, found {}", wanted, kind_name(value))));
}

/// A whole number written without sign, fraction or exponent (underscores allowed).
std::expected<std::uint64_t, std::string> read_unsigned(const Value& value, std::uint64_t max, std::string_view type) {
  const auto* number = std::get_if<Number>(&value.kind);
  if (!number) return expected_kind(value, type);
  std::string digits;
  for (char c : number->text)
    if (c != '_') digits += c;
  std::uint64_t out = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  // `from_chars` accepts no sign for an unsigned type and stops at a dot or letter, so `+5`, `-1`
  // and `1.0` all fail, while `1_000` gives 1000. A number too large for 64 bits sets `error`; one
  // such as 70000 for a u16 parses and is caught by `max`.
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty() || out > max)
    return std::unexpected(
        error_at(value.at, fmt::format("invalid value: number `{}`, expected {}", number->text, type)));
  return out;
}

}  // namespace

std::expected<RecordReader, std::string> RecordReader::open(const Value& value, std::string_view type_name,
                                                            std::initializer_list<std::string_view> known_fields) {
  // `Name()` reads as a variant without data; as a record it is one without fields.
  static const Record no_fields;
  const auto* record = std::get_if<Record>(&value.kind);
  if (const auto* variant = std::get_if<Variant>(&value.kind);
      variant && variant->name == type_name && variant->data && variant->data->empty())
    record = &no_fields;
  if (!record) return expected_kind(value, fmt::format("the record {}", type_name));
  // A record without a name is accepted for any type; a name that is present has to match.
  if (record->name && *record->name != type_name)
    return std::unexpected(
        error_at(value.at, fmt::format("expected the record {}, found the record {}", type_name, *record->name)));
  const std::vector<std::string_view> known(known_fields);
  for (std::size_t i = 0; i < record->fields.size(); ++i) {
    const auto& [field, item] = record->fields[i];
    // Refusing unknown fields turns a misspelt optional field into an error instead of a silent
    // default.
    if (std::ranges::find(known, field) == known.end())
      return std::unexpected(
          error_at(item.at, fmt::format("unknown field `{}`, expected one of {}", field, one_of(known))));
    // Compares with the earlier fields, so the second occurrence is the one reported. Without
    // this, `optional` would return the first and hide the other.
    for (std::size_t j = 0; j < i; ++j)
      if (record->fields[j].first == field)
        return std::unexpected(error_at(item.at, fmt::format("duplicate field `{}`", field)));
  }
  return RecordReader(*record, value.at);
}

std::expected<const Value*, std::string> RecordReader::required(std::string_view field) const {
  if (const Value* found = optional(field)) return found;
  // There is no field to point at, so the error carries the record's own position.
  return std::unexpected(error_at(at_, fmt::format("missing field `{}`", field)));
}

// Null means the field is absent. A field that is present but holds `None` gives a non-null
// pointer, which `read_option` then resolves.
const Value* RecordReader::optional(std::string_view field) const {
  for (const auto& [name, item] : record_->fields)
    if (name == field) return &item;
  return nullptr;
}

std::expected<bool, std::string> read_bool(const Value& value) {
  if (const auto* b = std::get_if<Bool>(&value.kind)) return b->value;
  return expected_kind(value, "a boolean");
}

std::expected<std::uint32_t, std::string> read_u32(const Value& value) {
  std::expected<std::uint64_t, std::string> read =
      read_unsigned(value, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!read) return std::unexpected(read.error());
  // The limit was already checked, so the narrowing loses nothing.
  return static_cast<std::uint32_t>(*read);
}

std::expected<std::uint16_t, std::string> read_u16(const Value& value) {
  std::expected<std::uint64_t, std::string> read =
      read_unsigned(value, std::numeric_limits<std::uint16_t>::max(), "u16");
  if (!read) return std::unexpected(read.error());
  return static_cast<std::uint16_t>(*read);
}

std::expected<float, std::string> read_f32(const Value& value) {
  const auto* number = std::get_if<Number>(&value.kind);
  if (!number) return expected_kind(value, "f32");
  std::string text;
  for (char c : number->text)
    if (c != '_') text += c;
  // `from_chars` doesn't accept a leading plus, so it is stepped over.
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  float out = 0.0f;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), out);
  // `1e50` fails as out of range for a float. `-inf` reaches this point as a number, because it
  // starts with a sign, and is parsed; `isfinite` is what refuses it.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(out))
    return std::unexpected(error_at(value.at, fmt::format("invalid value: number `{}`, expected f32", number->text)));
  return out;
}

std::expected<std::string, std::string> read_string(const Value& value) {
  if (const auto* s = std::get_if<String>(&value.kind)) return s->value;
  return expected_kind(value, "a string");
}

std::expected<std::span<const Value>, std::string> read_list(const Value& value) {
  if (const auto* list = std::get_if<List>(&value.kind)) return std::span<const Value>(list->items);
  return expected_kind(value, "a list");
}

// The index in the result is the position in `names`, so the order of that array is part of the
// contract with the caller. `A` and `A()` both give empty data here; `read_unit_variant` tells
// them apart.
std::expected<VariantView, std::string> read_variant(const Value& value, std::span<const std::string_view> names) {
  const auto* variant = std::get_if<Variant>(&value.kind);
  if (!variant) return expected_kind(value, "a variant");
  const auto found = std::ranges::find(names, variant->name);
  if (found == names.end())
    return std::unexpected(
        error_at(value.at, fmt::format("unknown variant `{}`, expected one of {}", variant->name, one_of(names))));
  VariantView view{static_cast<std::size_t>(found - names.begin()), {}};
  if (variant->data) view.data = *variant->data;
  return view;
}

std::expected<std::size_t, std::string> read_unit_variant(const Value& value, std::span<const std::string_view> names) {
  std::expected<VariantView, std::string> variant = read_variant(value, names);
  if (!variant) return std::unexpected(variant.error());
  // Looks at the original value because the view no longer shows the difference: `A` passes, `A()`
  // is refused.
  if (std::get<Variant>(value.kind).data)
    return std::unexpected(error_at(value.at, fmt::format("the variant `{}` takes no data", names[variant->index])));
  return variant->index;
}

// `value` has to be the variant that `variant` was read from; `std::get` throws for another kind.
std::expected<const Value*, std::string> single_item(const Value& value, const VariantView& variant) {
  if (variant.data.size() != 1)
    return std::unexpected(error_at(value.at, fmt::format("the variant `{}` takes one value, found {}",
                                                          std::get<Variant>(value.kind).name, variant.data.size())));
  return &variant.data[0];
}

// Three outcomes: an error, null for `None`, and a pointer to the item for `Some(item)`. A null
// pointer is therefore a success, and callers test the expected first. `Some()` and `Some(1, 2)`
// are refused by `single_item`.
std::expected<const Value*, std::string> read_option(const Value& value) {
  static constexpr std::string_view names[] = {"None", "Some"};
  std::expected<VariantView, std::string> variant = read_variant(value, names);
  if (!variant) return std::unexpected(variant.error());
  if (variant->index == 0) {
    if (std::get<Variant>(value.kind).data)
      return std::unexpected(error_at(value.at, "the variant `None` takes no data"));
    return nullptr;
  }
  return single_item(value, *variant);
}

}  // namespace render_toolkit::io::notation
