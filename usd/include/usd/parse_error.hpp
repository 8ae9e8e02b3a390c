#pragma once

#include <cstddef>
#include <string>

namespace usd {

/// Where a layer's text stopped making sense: 1-based line and byte column.
struct ParseError {
  std::string file;
  std::size_t line = 1;
  std::size_t column = 1;
  std::string what;

  /// "<file>:<line>:<column>: <what>"
  std::string message() const;
};

}  // namespace usd
