#pragma once

#include <expected>
#include <string>
#include <utility>

#include "common_compiler/error.hpp"

namespace common_compiler::mesh::detail {

/// A mesh file that parses but cannot be compiled: the Compile load error with `message`.
inline std::unexpected<error::LoadError> compile_error(std::string message) {
  return std::unexpected(error::LoadError{error::LoadError::Compile{std::move(message)}});
}

}  // namespace common_compiler::mesh::detail
