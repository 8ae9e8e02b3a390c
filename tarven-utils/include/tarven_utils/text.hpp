#pragma once

// Text forms of values used in messages.
//
// Debug form: floats in shortest round-trip digits, whole numbers with ".0",
// exponent form below 1e-4 and from 1e16 ("1e-5", "1.5e16"); strings quoted and
// escaped; optionals as Some(..)/None; lists as [a, b].
// Display form: floats in shortest round-trip digits without exponent and without
// a trailing ".0" ("1", "0.002", "100000000000000000000").
// Non-finite floats read "NaN", "inf" and "-inf" in both forms.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarven_utils::text {

std::string debug(float value);
std::string debug(double value);
std::string display(float value);
std::string display(double value);

/// Quoted, with backslash escapes for quotes, backslashes and control characters.
std::string debug(std::string_view value);
inline std::string debug(const std::string& value) { return debug(std::string_view(value)); }
inline std::string debug(const char* value) { return debug(std::string_view(value)); }

/// The debug form of a piece of input quoted in a message, at most
/// kExcerptCharacters characters of it (a byte that starts no UTF-8 character counting
/// as one): a longer piece is cut and says its length, "11111…" (1000000 bytes).
/// Between other `quote` marks the escapes stay those of the debug form: `a\"b`.
inline constexpr std::size_t kExcerptCharacters = 40;
std::string debug_excerpt(std::string_view value, std::string_view quote = "\"");

/// The same cut between `quote` marks, the text left as it is but for bytes that are
/// not UTF-8 ("\xff"): `11111…` (1000000 bytes). `characters` sets where a piece is cut.
std::string quoted_excerpt(std::string_view value, std::string_view quote = "`",
                           std::size_t characters = kExcerptCharacters);

/// A path (a scene path, a file name) as a message shows it, its end being what names the
/// thing: whole up to kPathExcerptBytes bytes, else "…", its last kPathExcerptBytes bytes
/// from the first whole character on, and " (<n> bytes)"; bytes that are not UTF-8 "\xff".
inline constexpr std::size_t kPathExcerptBytes = 200;
std::string path_excerpt(std::string_view path);

inline std::string debug(bool value) { return value ? "true" : "false"; }

template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>)
std::string debug(I value) {
  return std::to_string(value);
}

template <class T>
std::string debug(const std::optional<T>& value);

template <class T>
std::string debug(std::span<const T> values);

template <class T>
std::string debug(const std::vector<T>& values) {
  return debug(std::span<const T>(values));
}

template <class T>
std::string debug(const std::optional<T>& value) {
  return value ? "Some(" + debug(*value) + ")" : std::string("None");
}

template <class T>
std::string debug(std::span<const T> values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += debug(values[i]);
  }
  out += "]";
  return out;
}

}  // namespace tarven_utils::text
