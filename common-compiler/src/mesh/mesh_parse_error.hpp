#pragma once

#include <expected>
#include <string>
#include <utility>

#include "common_compiler/error.hpp"

namespace common_compiler::mesh::detail {

/// A mesh file that does not parse: the Parse load error with `message`.
inline std::unexpected<error::LoadError> parse_error(std::string message) {
  return std::unexpected(error::LoadError{error::LoadError::Parse{std::move(message)}});
}

}  // namespace common_compiler::mesh::detail
