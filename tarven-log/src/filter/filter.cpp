/*
 * Holds directives that are unique by their filters and lets the most specific one matching an
 * event's target decide, wherever it stands in the list.
 */
#include "tarven_log/filter/filter.hpp"

#include <algorithm>

namespace tarven_log::filter {

void Filter::add(Directive directive) {
  const auto same = std::ranges::find_if(directives_, [&](const Directive& d) { return d.same_filters(directive); });
  if (same != directives_.end()) {
    *same = std::move(directive);
  } else {
    directives_.push_back(std::move(directive));
  }
}

bool Filter::enabled(Level level, std::string_view target) const {
  // Specificity of a matching directive: its target's length, -1 without a target.
  const Directive* decider = nullptr;
  // Below the -1 of a directive without a target, so that one can still win when nothing longer
  // matches.
  long best = -2;
  for (const Directive& directive : directives_) {
    if (directive.span) continue;  // events carry no spans
    // A plain prefix test: "net" also matches "network".
    if (directive.target && !target.starts_with(*directive.target)) continue;
    const long specificity = directive.target ? static_cast<long>(directive.target->size()) : -1;
    if (specificity > best) {
      best = specificity;
      decider = &directive;
    }
  }
  // Without a matching directive the event is disabled.
  return decider != nullptr && passes(level, decider->level);
}

}  // namespace tarven_log::filter
