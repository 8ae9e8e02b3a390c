#include "usd/path.hpp"

#include <vector>

#include "tarven_utils/utf8.hpp"
#include "unicode_identifier.hpp"

namespace usd {
namespace {

/// The code point of the well-formed UTF-8 sequence at `at`, stepping `at` past it.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  char32_t code_point = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (byte(at + i) & 0x3f);
  at += length;
  return code_point;
}

/// `head`, `separator` and `tail` in a string of exactly their length: appending to a copy of
/// `head` would double its capacity, and a prim's path is kept for the stage's life.
std::string joined(std::string_view head, std::string_view separator, std::string_view tail) {
  std::string out;
  out.reserve(head.size() + separator.size() + tail.size());
  out.append(head).append(separator).append(tail);
  return out;
}

}  // namespace

bool is_identifier(std::string_view name) {
  if (name.empty() || !tarven_utils::text::is_valid_utf8(name)) return false;
  std::size_t at = 0;
  if (!is_identifier_start(next_code_point(name, at))) return false;
  while (at < name.size()) {
    if (!is_identifier_continue(next_code_point(name, at))) return false;
  }
  return true;
}

bool is_namespaced_identifier(std::string_view name) {
  std::size_t start = 0;
  while (true) {
    std::size_t colon = name.find(':', start);
    if (!is_identifier(name.substr(start, colon - start))) return false;
    if (colon == std::string_view::npos) return true;
    start = colon + 1;
  }
}

bool is_absolute_scene_path(std::string_view text) {
  if (!text.starts_with('/')) return false;
  if (text == "/") return true;
  std::size_t dot = text.find('.');
  std::string_view prims = text.substr(1, dot == std::string_view::npos ? std::string_view::npos : dot - 1);
  if (dot != std::string_view::npos && !is_namespaced_identifier(text.substr(dot + 1))) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = prims.find('/', start);
    if (!is_identifier(prims.substr(start, slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string prim_path_of(std::string_view path) {
  std::size_t dot = path.find('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string parent_path(std::string_view path) {
  std::size_t dot = path.find('.');
  if (dot != std::string_view::npos) return std::string(path.substr(0, dot));
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string child_path(std::string_view parent, std::string_view name) {
  if (parent == "/") return joined("/", "", name);
  if (parent.ends_with('}')) return joined(parent, "", name);
  return joined(parent, "/", name);
}

std::string property_path(std::string_view prim, std::string_view name) { return joined(prim, ".", name); }

std::string variant_path(std::string_view prim, std::string_view set, std::string_view variant) {
  return std::string(prim) + "{" + std::string(set) + "=" + std::string(variant) + "}";
}

std::string strip_variant_selections(std::string_view path) {
  if (path.find('{') == std::string_view::npos) return std::string(path);
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '{') {
      out += path[i];
      continue;
    }
    i = path.find('}', i);
    if (i == std::string_view::npos) break;
    if (i + 1 < path.size() && path[i + 1] != '.' && path[i + 1] != '{') out += '/';
  }
  return out;
}

std::optional<std::string> make_absolute(std::string_view path, std::string_view anchor) {
  // Split off a property part: the text from the first '.' that follows a name.
  std::string_view property;
  for (std::size_t i = 0; i < path.size(); ++i) {
    bool names_property = i + 1 < path.size() && path[i + 1] != '.' && path[i + 1] != '/';
    if (path[i] == '.' && names_property && (i == 0 || path[i - 1] != '.')) {
      property = path.substr(i);
      path = path.substr(0, i);
      break;
    }
  }
  // Views of the anchor's and the path's names: copying each name of a deep anchor would
  // make every relative path cost as many allocations as the anchor has levels.
  std::vector<std::string_view> elements;
  std::string stripped;
  if (!path.starts_with('/')) {
    // An anchor without variant selections is read in place, not copied.
    std::string_view base = anchor;
    if (anchor.find('{') != std::string_view::npos) base = stripped = strip_variant_selections(anchor);
    std::size_t start = 1;
    while (start < base.size()) {
      std::size_t slash = base.find('/', start);
      elements.push_back(base.substr(start, slash - start));
      start = slash == std::string_view::npos ? base.size() : slash + 1;
    }
  }
  std::size_t start = path.starts_with('/') ? 1 : 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    std::string_view element = path.substr(start, slash - start);
    start = slash == std::string_view::npos ? path.size() : slash + 1;
    if (element == ".") continue;
    if (element == "..") {
      if (elements.empty()) return std::nullopt;
      elements.pop_back();
      continue;
    }
    if (element.empty()) return std::nullopt;
    elements.push_back(element);
  }
  if (elements.empty()) return "/" + std::string(property);
  std::size_t size = property.size();
  for (std::string_view element : elements) size += 1 + element.size();
  std::string out;
  out.reserve(size);
  for (std::string_view element : elements) out.append("/").append(element);
  return out.append(property);
}

}  // namespace usd
