/*
 * Splits a line at runs of ASCII whitespace into views of the caller's text, which must outlive
 * them.
 */
#include "tarven_utils/words.hpp"

#include <algorithm>

namespace tarven_utils {

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> out;
  constexpr std::string_view space = " \t\n\v\f\r";
  std::size_t at = line.find_first_not_of(space);
  while (at != std::string_view::npos) {
    // A last word touching the end gives npos, clipped here to the size.
    const std::size_t end = std::min(line.find_first_of(space, at), line.size());
    out.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(space, end);
  }
  return out;
}

}  // namespace tarven_utils
