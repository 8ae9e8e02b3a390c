#pragma once

// The errors a declared reader raises about a document's content, without a
// position (the document reader adds it), and the words that describe what was
// found in their place.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/read_error.hpp"

namespace velkora_scene_descriptor::serde {

/// Descriptions of a found value: "null", "boolean `true`", "integer `5`",
/// "floating point `1.5`", "string \"a\"", "sequence", "map", "unit variant".
namespace found {
inline constexpr std::string_view null = "null";
inline constexpr std::string_view sequence = "sequence";
inline constexpr std::string_view map = "map";
inline constexpr std::string_view unit_variant = "unit variant";
std::string boolean(bool value);
std::string integer(std::uint64_t value);
std::string integer(std::int64_t value);
std::string floating(double value);
std::string string(std::string_view value);
}  // namespace found

/// Shortest decimal digits that read back to `value`, laid out positionally for
/// magnitudes from 1e-5 up to below 1e16 (whole numbers end in ".0") and as
/// "1e16", "1.5e-7" outside: 1.0, 0.00001, 1e-6, 1.8446744073709552e19.
std::string shortest_float_text(double value);

/// "invalid type: {found}, expected {expected}"
ReadError invalid_type(std::string_view found, std::string_view expected);
/// "invalid value: {found}, expected {expected}"
ReadError invalid_value(std::string_view found, std::string_view expected);
/// "invalid length {length}, expected {expected}"
ReadError invalid_length(std::size_t length, std::string_view expected);
/// "missing field `{key}`"
ReadError missing_field(std::string_view key);
/// "duplicate field `{key}`"
ReadError duplicate_field(std::string_view key);
/// "unknown variant `{name}`, expected {list}" with the names in declaration order:
/// "`A`", "`A` or `B`", "one of `A`, `B`, `C`".
ReadError unknown_variant(std::string_view name, std::span<const std::string_view> variants);

/// "struct {name} with {count} elements" ("element" when there is one).
std::string length_text(std::string_view expecting, std::size_t count);

}  // namespace velkora_scene_descriptor::serde
