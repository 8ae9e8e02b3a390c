#pragma once

#include <string_view>
#include <vector>

#include "tarven_log/filter/directive.hpp"
#include "tarven_log/level.hpp"

namespace tarven_log::filter {

/// A set of directives deciding which events are recorded. Of the directives that match
/// an event, the one with the longest target decides (a directive without a target
/// comes last); an event that no directive matches is not recorded.
class Filter {
public:
  /// Adds `directive`, replacing an earlier one with the same target and span part.
  void add(Directive directive);

  bool enabled(Level level, std::string_view target) const;

  const std::vector<Directive>& directives() const { return directives_; }

private:
  std::vector<Directive> directives_;
};

}  // namespace tarven_log::filter
