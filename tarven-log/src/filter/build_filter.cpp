/*
 * Builds the filter in three layers: the base level, the built-in directives, then those of the
 * configuration. `Filter::add` replaces a directive with the same filters, so a later layer
 * overrides an earlier one and the order of the loops matters.
 */
#include "tarven_log/filter/build_filter.hpp"

#include <fmt/core.h>

#include "tarven_utils/text.hpp"

namespace tarven_log::filter {

std::expected<std::vector<Directive>, std::string> parse_builtin_directives(std::string_view list) {
  std::vector<Directive> directives;
  // The list is cut at every comma, so a built-in directive cannot hold several span fields.
  for (const std::string_view piece : split_directives(list)) {
    auto directive = parse_directive(piece);
    if (!directive) {
      return std::unexpected(fmt::format("invalid built-in logging directive {}: {}",
                                         tarven_utils::text::debug(piece), directive.error().message()));
    }
    directives.push_back(std::move(*directive));
  }
  return directives;
}

std::expected<Filter, std::string> build_filter(const config::FilterConfig& config, Level base_level) {
  Filter filter;
  // The level's text, such as "INFO", parses regardless of case into one directive without a
  // target.
  auto base = parse_directive_list(level_text(base_level));
  if (!base) return std::unexpected(fmt::format("invalid base log level: {}", base.error().message()));
  for (Directive& directive : *base) filter.add(std::move(directive));

  auto builtin = parse_builtin_directives(BUILTIN_DIRECTIVES);
  if (!builtin) return std::unexpected(std::move(builtin.error()));
  for (Directive& directive : *builtin) filter.add(std::move(directive));

  for (const Directive& directive : config.directives) filter.add(directive);
  return filter;
}

}  // namespace tarven_log::filter
