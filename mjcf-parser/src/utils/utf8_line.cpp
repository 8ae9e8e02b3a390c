#include "mjcf_parser/utils/utf8_line.hpp"

#include <tarven_utils/utf8.hpp>

#include <algorithm>

namespace mjcf_parser::utils {

std::optional<std::size_t> first_invalid_utf8_line(std::string_view bytes) {
  if (tarven_utils::text::is_valid_utf8(bytes)) return std::nullopt;
  // A line feed is never part of a longer sequence, so the first line that is
  // invalid on its own holds the first bad byte.
  std::size_t line = 1;
  for (std::size_t start = 0; start <= bytes.size(); ++line) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (!tarven_utils::text::is_valid_utf8(bytes.substr(start, end - start))) return line;
    start = end + 1;
  }
  return line;
}

}  // namespace mjcf_parser::utils
