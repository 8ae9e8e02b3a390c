#pragma once

// The number grammar of the mesh readers' text, the one the model readers share: a token
// is a whole decimal number or it does not read. Decimal means an optional sign, digits
// with an optional point (digits on at least one side) and an optional exponent with
// digits; no hexadecimal, digit separators, trailing letters, `inf` or `nan`.

#include <cstdint>
#include <optional>
#include <string_view>

namespace common_compiler::mesh::detail {

/// Whether `token` is decimal number text as above.
bool is_decimal_number(std::string_view token);

/// The finite value of a decimal token. None for any other token and for a literal past
/// the type's range either way (rounded, it would be an infinity or a 0 the file does not
/// say).
std::optional<float> read_decimal_f32(std::string_view token);
std::optional<double> read_decimal_f64(std::string_view token);

/// A whole number: optional sign and decimal digits only, within `[min, max]`.
std::optional<std::int64_t> read_whole_number(std::string_view token, std::int64_t min, std::int64_t max);

}  // namespace common_compiler::mesh::detail
