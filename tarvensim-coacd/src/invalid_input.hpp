#pragma once

#include <expected>
#include <string>
#include <utility>

#include "tarvensim_coacd/error.hpp"

namespace tarvensim_coacd::input_errors {

/// The InvalidInput error with `message`.
inline std::unexpected<CoACDError> invalid_input(std::string message) {
  return std::unexpected(CoACDError{InvalidInput{std::move(message)}});
}

}  // namespace tarvensim_coacd::input_errors
