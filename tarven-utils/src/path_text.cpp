/*
 * Reduces a path to text parts that can be compared one by one; a leading separator leaves no
 * trace, so "/a" and "a" give the same parts.
 */
#include "path_text.hpp"

#include "tarven_utils/utf8.hpp"

#include <algorithm>

namespace tarven_utils::path {

std::vector<std::string> text_parts(const std::filesystem::path& path) {
  std::string text = text::utf8_lossy(path.native());
  std::replace(text.begin(), text.end(), '\\', '/');
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(pos, end - pos);
    pos = end + 1;
    if (piece.empty() || piece == ".") continue;
    // In "a/../../b" the first ".." removes "a" and the second is kept, giving ".." and "b".
    if (piece == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(std::move(piece));
    }
  }
  return parts;
}

}  // namespace tarven_utils::path
