#include "usd/parse_error.hpp"

#include <fmt/format.h>

#include "usd/message_text.hpp"

namespace usd {

std::string ParseError::message() const {
  if (line == 0) return escape_invalid_utf8(fmt::format("{}: {}", file, what));
  return escape_invalid_utf8(fmt::format("{}:{}:{}: {}", file, line, column, what));
}

}  // namespace usd
