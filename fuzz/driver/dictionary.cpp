#include "dictionary.hpp"

#include <fstream>
#include <sstream>

namespace tarven_fuzz::driver {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The value between the quotes of `quoted` (which starts after the opening quote).
std::expected<std::string, std::string> unquote(std::string_view quoted) {
  std::string value;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '"') {
      if (quoted.find_first_not_of(" \t\r", i + 1) != std::string_view::npos) return std::unexpected("text after the value");
      return value;
    }
    if (c != '\\') {
      value.push_back(c);
      continue;
    }
    if (++i == quoted.size()) break;
    if (quoted[i] == '\\' || quoted[i] == '"') {
      value.push_back(quoted[i]);
    } else if (quoted[i] == 'x' && i + 2 < quoted.size() && hex_digit(quoted[i + 1]) >= 0 && hex_digit(quoted[i + 2]) >= 0) {
      value.push_back(static_cast<char>(hex_digit(quoted[i + 1]) * 16 + hex_digit(quoted[i + 2])));
      i += 2;
    } else {
      return std::unexpected("bad escape");
    }
  }
  return std::unexpected("no closing quote");
}

}  // namespace

std::expected<std::vector<std::string>, std::string> parse_dictionary(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++line_number;
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] == '#') continue;
    const std::size_t quote = line.find('"', start);
    std::expected<std::string, std::string> value = std::unexpected("no value in quotes");
    if (quote != std::string_view::npos) value = unquote(line.substr(quote + 1));
    if (!value) return std::unexpected("line " + std::to_string(line_number) + ": " + value.error() + ": " + std::string(line));
    if (!value->empty()) tokens.push_back(std::move(*value));
  }
  return tokens;
}

std::expected<std::vector<std::string>, std::string> read_dictionary(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("cannot open " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  auto tokens = parse_dictionary(text.str());
  if (!tokens) return std::unexpected(path.string() + ": " + tokens.error());
  return tokens;
}

}  // namespace tarven_fuzz::driver
