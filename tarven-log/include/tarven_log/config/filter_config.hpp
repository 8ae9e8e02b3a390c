#pragma once

#include <string_view>
#include <vector>

#include "tarven_log/filter/directive.hpp"

namespace tarven_log::config {

/// The environment variable holding the user's filter directives.
inline constexpr std::string_view LOG_ENV_VAR = "TARVEN_LOG";

/// The directives of `TARVEN_LOG`, read once at start-up and kept so that the filter
/// can be rebuilt with a new base level.
struct FilterConfig {
  std::vector<filter::Directive> directives;

  /// Reads `TARVEN_LOG`. Unset, empty or not UTF-8: no directives. The text is walked
  /// comma by comma; a piece that does not parse grows to the next comma (so a comma
  /// inside a field list stays inside its directive). If the rest after the last comma
  /// does not parse either, one warning line goes to stderr and every directive of the
  /// variable is dropped.
  static FilterConfig from_environment();
};

}  // namespace tarven_log::config
