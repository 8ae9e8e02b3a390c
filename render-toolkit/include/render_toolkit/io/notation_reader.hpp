#pragma once

// Reading typed values out of an object-notation tree (notation.hpp). Every error names
// where in the text it was found:
//   "3:5: missing field `gen_mipmaps`", "4:9: duplicate field `is_srgb`",
//   "2:1: unknown field `size`, expected one of `rows`, `cols`, `layout`",
//   "6:13: unknown variant `Tga`, expected one of `Hdr`, `Jpeg`, `Ktx2`, `Png`".

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render_toolkit/io/notation.hpp"

namespace render_toolkit::io::notation {

/// The fields of one record, each taken at most once. A record may be written with
/// its type name or without one; another name, an unknown field or a field given
/// twice is an error.
class RecordReader {
public:
  static std::expected<RecordReader, std::string> open(const Value& value, std::string_view type_name,
                                                       std::initializer_list<std::string_view> known_fields);

  /// The field, or a missing-field error.
  std::expected<const Value*, std::string> required(std::string_view field) const;
  /// The field, or null when it is left out.
  const Value* optional(std::string_view field) const;

private:
  RecordReader(const Record& record, Position at) : record_(&record), at_(at) {}
  const Record* record_;
  Position at_;
};

std::expected<bool, std::string> read_bool(const Value& value);
std::expected<std::uint32_t, std::string> read_u32(const Value& value);
std::expected<std::uint16_t, std::string> read_u16(const Value& value);
std::expected<float, std::string> read_f32(const Value& value);
std::expected<std::string, std::string> read_string(const Value& value);
/// The list's items.
std::expected<std::span<const Value>, std::string> read_list(const Value& value);

/// The name of a unit variant among `names`: its index.
std::expected<std::size_t, std::string> read_unit_variant(const Value& value, std::span<const std::string_view> names);

/// A variant with data: its name and items (checked against `names`); a unit variant
/// among `names` gives no items.
struct VariantView {
  std::size_t index;
  std::span<const Value> data;
};
std::expected<VariantView, std::string> read_variant(const Value& value, std::span<const std::string_view> names);

/// `None`, or `Some(x)` giving x.
std::expected<const Value*, std::string> read_option(const Value& value);

/// The data of a one-item variant (`Format(Png)` gives `Png`).
std::expected<const Value*, std::string> single_item(const Value& value, const VariantView& variant);

}  // namespace render_toolkit::io::notation
