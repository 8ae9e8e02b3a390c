/*
 * Counts lines and rewrites line ends, taking "\n", "\r\n" and a lone "\r" as one line end each.
 */
#include "tarven_utils/text_lines.hpp"

#include <algorithm>

namespace tarven_utils::text {

bool ends_line(std::string_view text, std::size_t offset) {
  if (text[offset] == '\n') return true;
  return text[offset] == '\r' && (offset + 1 == text.size() || text[offset + 1] != '\n');
}

std::size_t LineCounter::line_at(std::size_t offset) {
  offset = std::min(offset, text_.size());
  if (offset < position_) {
    position_ = 0;
    line_ = 1;
  }
  for (; position_ < offset; ++position_) {
    if (ends_line(text_, position_)) ++line_;
  }
  return line_;
}

std::size_t line_at(std::string_view text, std::size_t offset) { return LineCounter(text).line_at(offset); }

std::string lone_cr_as_lf(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && ends_line(text, i)) out[i] = '\n';
  }
  return out;
}

}  // namespace tarven_utils::text
