/*
 * Turns five optional C strings into a filter that decides which solver runs get dumped, and
 * builds the dump's file name. Parsing is lenient: text that is not valid UTF-8 or yields no
 * usable value leaves its filter unset, and an unset filter excludes nothing. The directory is the
 * exception, since without it no run is selected.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/dump/dump_config.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "tarven_utils/utf8.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

namespace {

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

/// The comma-separated items of `text`, each trimmed of white space.
std::vector<std::string_view> items(std::string_view text) {
  std::vector<std::string_view> out;
  // An empty text still gives one empty item, and "3, 5," gives "3", "5" and "", so callers have
  // to drop the empty ones themselves.
  while (true) {
    const std::size_t comma = text.find(',');
    out.push_back(trimmed(text.substr(0, comma)));
    if (comma == std::string_view::npos) return out;
    text.remove_prefix(comma + 1);
  }
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

/// A variable's value when set and valid UTF-8.
std::optional<std::string_view> unicode(const char* value) {
  if (value == nullptr || !tarven_utils::text::is_valid_utf8(value)) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

// Accepts decimal digits after at most one leading '+': "+7" gives 7, while "", "+", "-1" and "1
// 2" give nullopt.
std::optional<std::uint64_t> parse_dump_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, a digit 5 lands exactly on the maximum and passes, while a digit 6 is
    // rejected.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

DumpConfig DumpConfig::from_variables(const char* dir, const char* scene, const char* limit, const char* sequences,
                                      const char* solvers) {
  DumpConfig config;
  if (dir == nullptr) return config;
  // The path takes the raw string with no UTF-8 check, unlike the other variables.
  config.dir = std::filesystem::path(dir);
  if (const auto text = unicode(scene)) config.scene = std::string(*text);
  if (const auto text = unicode(limit)) config.limit = parse_dump_number(*text);
  if (const auto text = unicode(sequences)) {
    std::vector<std::uint64_t> numbers;
    for (const std::string_view item : items(*text))
      if (const auto number = parse_dump_number(item)) numbers.push_back(*number);
    // Unparsable items are skipped, so "2,x,4" selects 2 and 4. A list with no number at all
    // leaves the filter unset rather than matching nothing.
    if (!numbers.empty()) config.sequences = std::move(numbers);
  }
  if (const auto text = unicode(solvers)) {
    std::vector<std::string> names;
    for (const std::string_view item : items(*text))
      if (!item.empty()) names.emplace_back(item);
    if (!names.empty()) config.solvers = std::move(names);
  }
  return config;
}

bool DumpConfig::selects(std::uint64_t sequence, common::SolverType type) const {
  if (!dir) return false;
  // The limit is exclusive: 3 admits sequences 0, 1 and 2, and 0 admits none.
  if (limit && sequence >= *limit) return false;
  if (sequences && std::find(sequences->begin(), sequences->end(), sequence) == sequences->end()) return false;
  if (solvers) {
    const std::string_view name = common::display(type);
    return std::any_of(solvers->begin(), solvers->end(),
                       [&](const std::string& item) { return equal_ignoring_ascii_case(item, name); });
  }
  return true;
}

std::filesystem::path dump_file_path(const std::filesystem::path& dir, std::uint64_t sequence,
                                     std::string_view backend) {
  // Zero-padding to six digits keeps names in numeric order up to 999999; sequence 42 gives
  // "000042", and longer numbers are written in full.
  return dir / fmt::format("solver_dump_{:06}_{}.json", sequence, backend);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
