/*
 * Reads directives from the environment text, in which a comma may either separate two directives
 * or sit inside a span's braces. It tries the text up to each comma and lets a piece that does not
 * parse grow to the next one.
 */
#include "tarven_log/config/filter_config.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/core.h>

#include "tarven_utils/utf8.hpp"

namespace tarven_log::config {

FilterConfig FilterConfig::from_environment() {
  const char* raw = std::getenv(std::string(LOG_ENV_VAR).c_str());
  if (raw == nullptr || !tarven_utils::text::is_valid_utf8(raw)) return {};
  const std::string_view text(raw);

  FilterConfig config;
  // `start` moves only past an empty or parsed piece: in "a=info,[s{x=1,y}]=debug" the piece
  // "[s{x=1" fails, so the remainder is parsed whole.
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', comma + 1)) {
    const std::string_view piece = text.substr(start, comma - start);
    if (piece.empty()) {
      start = comma + 1;
    } else if (auto directive = filter::parse_directive(piece)) {
      config.directives.push_back(std::move(*directive));
      start = comma + 1;
    }
    // Otherwise the piece grows to the next comma.
  }
  const std::string_view rest = text.substr(start);
  if (rest.empty()) return config;
  auto directive = filter::parse_directive(rest);
  if (!directive) {
    fmt::print(stderr, "tarven-log ignored invalid {} directives: {}\n", LOG_ENV_VAR, directive.error().message());
    // Directives already collected are dropped too.
    return {};
  }
  config.directives.push_back(std::move(*directive));
  return config;
}

}  // namespace tarven_log::config
