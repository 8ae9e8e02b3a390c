#pragma once

// Line numbers of positions in a text file, counted the same way by every reader:
// a line feed, a carriage return and the pair CR LF each end one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarven_utils::text {

/// Whether the byte at `offset` of `text` ends a line: a LF, or a CR not followed by a LF.
bool ends_line(std::string_view text, std::size_t offset);

/// The line (from 1) of byte offsets in one text, remembered between calls so that
/// offsets asked in increasing order cost one pass over the text in all.
class LineCounter {
public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  /// 1 plus the number of line ends before `offset` (offsets past the end count as the end).
  std::size_t line_at(std::size_t offset);

private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
};

/// The line of one byte offset of `text`.
std::size_t line_at(std::string_view text, std::size_t offset);

/// `text` with each lone CR made a LF, for a parser that counts lines by LF only.
std::string lone_cr_as_lf(std::string_view text);

}  // namespace tarven_utils::text
