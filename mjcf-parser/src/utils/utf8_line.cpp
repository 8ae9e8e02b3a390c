/*
 * Gives the line holding the first invalid UTF-8 in a text, or nullopt when the whole text is
 * valid.
 */
#include "mjcf_parser/utils/utf8_line.hpp"

#include <tarven_utils/text_lines.hpp>
#include <tarven_utils/utf8.hpp>

namespace mjcf_parser::utils {

std::optional<std::size_t> first_invalid_utf8_line(std::string_view bytes) {
  std::optional<std::size_t> offset = tarven_utils::text::first_invalid_utf8(bytes);
  if (!offset) return std::nullopt;
  return tarven_utils::text::line_at(bytes, *offset);
}

}  // namespace mjcf_parser::utils
