#include "usd/parse_error.hpp"

#include <fmt/format.h>

namespace usd {

std::string ParseError::message() const {
  if (line == 0) return fmt::format("{}: {}", file, what);
  return fmt::format("{}:{}:{}: {}", file, line, column, what);
}

}  // namespace usd
