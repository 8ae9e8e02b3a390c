#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include <tarven_utils/text.hpp>

#include "common_compiler/error.hpp"

namespace common_compiler::mesh::detail {

/// A mesh file that does not parse: the Parse load error with `message`.
inline std::unexpected<error::LoadError> parse_error(std::string message) {
  return std::unexpected(error::LoadError{error::LoadError::Parse{std::move(message)}});
}

/// Characters of a reader library's message that a load error keeps: such a message may
/// quote the file at any length.
inline constexpr std::size_t kLibraryMessageCharacters = 400;

/// A reader library's message as a load error shows it: bytes that are not UTF-8 written
/// \xNN, and cut to kLibraryMessageCharacters characters with "… ({n} bytes)" after it.
inline std::string library_message(std::string_view message) {
  return tarven_utils::text::quoted_excerpt(message, "", kLibraryMessageCharacters);
}

}  // namespace common_compiler::mesh::detail
