// The text scans of the MDL scanner: comments, base material calls, argument lists.

#include <algorithm>
#include <array>

#include "usd2vsd_rs/mdl/mdl.hpp"
#include "text_scan.hpp"

namespace usd2vsd_rs::mdl {

namespace {

/// The base materials whose argument lists are read, and whether each is glass.
constexpr std::array<std::pair<std::string_view, bool>, 3> kBaseMaterials{{
    {"OmniPBR", false},
    {"OmniGlass", true},
    {"GlassWithVolume", true},
}};

}  // namespace

// Slashes inside a quoted string are kept, so a path such as "a//b.png" survives. A comment left
// open at the end drops the rest of the text.
std::string strip_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') in_string = !in_string;
    if (!in_string && c == '/' && i + 1 < text.size()) {
      if (text[i + 1] == '/') {
        const std::size_t newline = text.find('\n', i + 2);
        // Stops on the newline itself, which the next round copies, so the line break is kept.
        i = newline == std::string_view::npos ? text.size() : newline;
        continue;
      }
      if (text[i + 1] == '*') {
        const std::size_t close = text.find("*/", i + 2);
        i = close == std::string_view::npos ? text.size() : close + 2;
        out.push_back(' ');
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::optional<std::pair<bool, std::string>> base_call_args_after(std::string_view text, std::size_t position) {
  // A call to some other function is not skipped as a whole: the search goes on at the next
  // parenthesis, which may lie inside it, so a base call nested in a wrapper is found too.
  for (std::size_t open = text.find('(', position); open != std::string_view::npos; open = text.find('(', open + 1)) {
    std::size_t end = open;
    while (end > position && is_space(text[end - 1])) --end;
    // A parenthesised expression, not a call.
    if (end == position) return std::nullopt;
    std::size_t begin = end;
    while (begin > 0 && is_identifier_char(text[begin - 1])) --begin;
    const std::string_view identifier = text.substr(begin, end - begin);
    const auto* base = std::ranges::find(kBaseMaterials, identifier, &std::pair<std::string_view, bool>::first);
    if (base == kBaseMaterials.end()) continue;

    // Counts parentheses outside strings to find the matching close. In "OmniPBR(a: color(1, 2,
    // 3))" the depth goes 1, 2, 1, 0, and the text returned is "a: color(1, 2, 3)".
    int depth = 1;
    bool in_string = false;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') in_string = !in_string;
      if (in_string) continue;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return std::pair{base->second, std::string(text.substr(open + 1, i - open - 1))};
    }
    // A base call that is never closed ends the search; later calls are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// Commas count only outside strings, parentheses and square brackets: "a: 1, b: color(1, 2, 3)"
// splits into "a: 1" and " b: color(1, 2, 3)". The pieces are untrimmed views, so the text behind
// args must outlive them. A trailing comma yields one last empty piece.
std::vector<std::string_view> split_arguments(std::string_view args) {
  std::vector<std::string_view> out;
  if (args.empty()) return out;
  bool in_string = false;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const char c = args[i];
    if (c == '"') in_string = !in_string;
    if (in_string) continue;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(args.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(args.substr(start));
  return out;
}

std::optional<std::string> function_inner(std::string_view value, std::string_view name) {
  value = trim(value);
  if (!value.starts_with(name)) return std::nullopt;
  std::string_view rest = trim_start(value.substr(name.size()));
  // Requiring the parenthesis next keeps longer names out: for "color", the value "color3(1)"
  // leaves "3(1)" and gives none.
  if (!rest.starts_with('(')) return std::nullopt;
  // Taking the last closing parenthesis keeps nested calls whole; text after it is ignored.
  const std::size_t close = rest.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(1, close - 1));
}

}  // namespace usd2vsd_rs::mdl
