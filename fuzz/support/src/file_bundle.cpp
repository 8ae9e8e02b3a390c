#include "tarven_fuzz/file_bundle.hpp"

namespace tarven_fuzz {

namespace {

bool is_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '/';
}

/// A part's header "<path>\n" at the start of `rest`: the path, and `rest` moved past it.
std::optional<std::string> take_header(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  std::string path(rest.substr(0, end));
  rest.remove_prefix(end + 1);
  if (!is_bundle_path(path)) return std::nullopt;
  return path;
}

}  // namespace

bool is_bundle_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (char c : path)
    if (!is_path_char(c)) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "..") return false;
    start = end + 1;
  }
  return true;
}

FileBundle split_bundle(std::span<const std::uint8_t> input) {
  std::string_view rest(reinterpret_cast<const char*>(input.data()), input.size());
  FileBundle bundle;
  constexpr std::string_view leading = kFileMarker.substr(1);
  if (rest.starts_with(leading)) {
    rest.remove_prefix(leading.size());
    bundle.main_path = take_header(rest);
  }
  std::size_t next = rest.find(kFileMarker);
  bundle.main = std::string(rest.substr(0, next));
  while (next != std::string_view::npos) {
    rest.remove_prefix(next + kFileMarker.size());
    std::optional<std::string> path = take_header(rest);
    next = rest.find(kFileMarker);
    if (path) bundle.files.emplace_back(std::move(*path), std::string(rest.substr(0, next)));
  }
  return bundle;
}

}  // namespace tarven_fuzz
