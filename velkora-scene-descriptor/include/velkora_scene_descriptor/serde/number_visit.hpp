#pragma once

// A number found in a document, taken as a field's number type: floats take any
// number (nearest value), integers only integers within their range.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "velkora_scene_descriptor/serde/data_errors.hpp"
#include "velkora_scene_descriptor/serde/read_error.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde {

/// Nearest 32-bit float, ties to even; magnitudes from halfway past the largest
/// float up become an infinity of the same sign.
inline float narrow_to_float(double value) {
  constexpr double largest = std::numeric_limits<float>::max();  // 0x1.fffffep127
  constexpr double halfway_to_overflow = 0x1.ffffffp127;
  if (std::isfinite(value) && std::fabs(value) > largest) {
    const double magnitude = std::fabs(value) >= halfway_to_overflow ? std::numeric_limits<double>::infinity() : largest;
    return static_cast<float>(std::copysign(magnitude, value));
  }
  return static_cast<float>(value);
}

template <Number T>
ReadResult<T> visit_unsigned(std::uint64_t value) {
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return static_cast<double>(value);
  } else {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(value);
    return std::unexpected(invalid_value(found::integer(value), number_expecting<T>()));
  }
}

template <Number T>
ReadResult<T> visit_signed(std::int64_t value) {
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_unsigned_v<T>) {
    if (value >= 0 && static_cast<std::uint64_t>(value) <= std::numeric_limits<T>::max()) return static_cast<T>(value);
    return std::unexpected(invalid_value(found::integer(value), number_expecting<T>()));
  } else {
    if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) return static_cast<T>(value);
    return std::unexpected(invalid_value(found::integer(value), number_expecting<T>()));
  }
}

template <Number T>
ReadResult<T> visit_float(double value) {
  if constexpr (std::is_same_v<T, float>) {
    return narrow_to_float(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return value;
  } else {
    return std::unexpected(invalid_type(found::floating(value), number_expecting<T>()));
  }
}

}  // namespace velkora_scene_descriptor::serde
