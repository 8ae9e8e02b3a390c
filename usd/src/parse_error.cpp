#include "usd/parse_error.hpp"

#include <fmt/format.h>

namespace usd {

std::string ParseError::message() const { return fmt::format("{}:{}:{}: {}", file, line, column, what); }

}  // namespace usd
