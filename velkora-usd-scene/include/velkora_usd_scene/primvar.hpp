#pragma once

// Primvars ("primvars:<name>" attributes): the authored value, its interpolation and
// element size, and the value with its indices ("<attribute>:indices") applied.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/usd_value.hpp"

namespace velkora_usd_scene {

struct UsdPrimvar {
  /// Without the "primvars:" prefix.
  std::string name{};
  /// The "interpolation" metadata; "constant" when absent or not text.
  std::string interpolation{};
  /// Absent when the indices attribute has no value.
  std::optional<std::vector<std::int32_t>> indices{};
  UsdValue value{};
  /// `value` with the indices applied; a copy of `value` without indices.
  UsdValue flattened_value{};
  /// The "elementSize" metadata, at least 1.
  std::uint64_t element_size = 1;

  bool operator==(const UsdPrimvar&) const = default;
};

namespace primvar {

/// The text of a String or Token value; none for any other value.
std::optional<std::string> token_or_string(const UsdValue& value);

/// The name without a leading "primvars:".
std::string_view primvar_display_name(std::string_view name);

/// One element per index, in index order: element i is `value[indices[i]]`. Only
/// IntArray, UintArray, FloatArray, DoubleArray, StringArray, TokenArray, Vec2fArray and
/// Vec3fArray values flatten; the element size plays no part.
std::expected<UsdValue, MessageError> flatten_primvar_value(const UsdValue& value, const std::vector<std::int32_t>& indices,
                                                            std::string_view attribute_name);

/// A positive integer that fits a signed 64-bit integer.
std::expected<std::uint64_t, MessageError> element_size_from_value(const UsdValue& value);

}  // namespace primvar
}  // namespace velkora_usd_scene
