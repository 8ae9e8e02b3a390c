#pragma once

// Typed readers of one attribute's value at the default time. A missing value, and a
// value of any kind other than the accepted ones, is absent (none), never an error; the
// conversion errors are an unsigned integer beyond the signed 64-bit range and a number
// that is NaN, or infinite where the attribute gives infinity no meaning.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velkora_usd_scene/message_error.hpp"
#include "velkora_usd_scene/usd_attribute.hpp"

namespace velkora_usd_scene {

template <class T>
using AttributeRead = std::expected<std::optional<T>, MessageError>;

/// Int as is; Uint up to 9223372036854775807, beyond it the error
/// "integer attribute <path> is out of i64 range: <value>".
AttributeRead<std::int64_t> int_attribute(const UsdAttribute& attribute);
/// Bool only.
AttributeRead<bool> bool_attribute(const UsdAttribute& attribute);
/// Whether an infinity is a value of a number attribute: the schemas give it a meaning in
/// some (an unlimited joint range or drive force, "not set" for gravityMagnitude and
/// centerOfMass), which their readers apply. NaN has none anywhere.
enum class Infinities { Refused, Kept };

/// Int, Uint, Float and Double, as a double. A value that is NaN, or infinite where
/// `infinities` refuses it, is the error "<file>:<line>: attribute <path> holds NaN, not a
/// finite number" (its layer's file and the line of the value, the file alone for a crate).
AttributeRead<double> numeric_attribute(const UsdAttribute& attribute, Infinities infinities = Infinities::Refused);
/// float3 and double3 values; components are checked as in `numeric_attribute`.
AttributeRead<std::array<double, 3>> vec3_attribute(const UsdAttribute& attribute,
                                                    Infinities infinities = Infinities::Refused);
/// Half, float and double quaternions, real part first (w, x, y, z); components are checked
/// as in `numeric_attribute`.
AttributeRead<std::array<double, 4>> quat_attribute(const UsdAttribute& attribute,
                                                    Infinities infinities = Infinities::Refused);
/// IntArray as is; UintArray element by element, the first element beyond the signed
/// 64-bit range failing as `int_attribute` does.
AttributeRead<std::vector<std::int64_t>> int_vec_attribute(const UsdAttribute& attribute);
/// Vec3fArray only; finite components only.
AttributeRead<std::vector<std::array<float, 3>>> vec3f_vec_attribute(const UsdAttribute& attribute);
/// String and Token.
AttributeRead<std::string> token_or_string_attribute(const UsdAttribute& attribute);

/// The error of `numeric_attribute` for the first number of `value` (a scalar, vector,
/// quaternion or matrix) that is NaN or infinite, read from `attribute`.
std::expected<void, MessageError> finite_value(const UsdAttribute& attribute, const usd::Value& value);

/// Whether the attribute has a value at the default time, whatever its kind.
std::expected<bool, MessageError> attribute_is_authored(const UsdAttribute& attribute);

/// The text after the last '.' of an attribute path (empty when the path ends with '.');
/// a path without '.' is the error "attribute path has no property name: <path>".
std::expected<std::string, MessageError> attribute_name(std::string_view attribute_path);

}  // namespace velkora_usd_scene
