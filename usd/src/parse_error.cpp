#include "usd/parse_error.hpp"

#include <fmt/format.h>

#include "tarven_utils/utf8.hpp"

namespace usd {

using tarven_utils::text::escape_invalid_utf8;

std::string ParseError::message() const {
  if (line == 0) return escape_invalid_utf8(fmt::format("{}: {}", file, what));
  return escape_invalid_utf8(fmt::format("{}:{}:{}: {}", file, line, column, what));
}

}  // namespace usd
