#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tarven_log/config/filter_config.hpp"
#include "tarven_log/filter/filter.hpp"
#include "tarven_log/level.hpp"

namespace tarven_log::filter {

/// Directives for the libraries we link that log too much at their default level,
/// comma-separated. None of the libraries that need one is used yet.
inline constexpr std::string_view BUILTIN_DIRECTIVES = "";

/// The directives of a built-in list such as `BUILTIN_DIRECTIVES`, empty pieces skipped;
/// "invalid built-in logging directive {}: {}" (piece quoted, parse failure) on the
/// first piece that does not parse.
std::expected<std::vector<Directive>, std::string> parse_builtin_directives(std::string_view list);

/// The process filter: the base level, then the built-in directives, then the
/// configured ones, each replacing an earlier directive with the same target and span
/// part (so a bare level in `TARVEN_LOG` wins over any base level). Fails with
/// "invalid base log level: {}" or a built-in directive's message.
std::expected<Filter, std::string> build_filter(const config::FilterConfig& config, Level base_level);

}  // namespace tarven_log::filter
