#pragma once

#include <cstddef>
#include <string>

namespace usd {

/// Where a layer's text stopped making sense: 1-based line and byte column; line 0 for a
/// binary layer, which has neither.
struct ParseError {
  std::string file;
  std::size_t line = 1;
  std::size_t column = 1;
  std::string what;

  /// "<file>:<line>:<column>: <what>", or "<file>: <what>" without a line; bytes that are
  /// not UTF-8 written as "\xff".
  std::string message() const;
};

}  // namespace usd
