#include "render_app/log_level.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace tarvensim_python::render_app {
namespace {

// Level names from the most severe; the code of the name at position i is 4 − i.
constexpr std::array<std::string_view, 5> kNames{"error", "warn", "info", "debug", "trace"};
constexpr std::uint64_t kWarn = 3;

}  // namespace

std::uint64_t parse_log_level(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (lower == kNames[i]) return 4 - i;
  }
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error == std::errc{} && end == digits.data() + digits.size() && number >= 1 && number <= kNames.size()) {
    return kNames.size() - number;
  }
  return kWarn;
}

}  // namespace tarvensim_python::render_app
