#include "outcome_kinds.hpp"

#include <utility>

#include "tarven_fuzz/outcome.hpp"

namespace tarven_fuzz::driver {

namespace {

bool last_outcome_new = false;

}  // namespace

std::string outcome_kind(std::string_view outcome) {
  constexpr std::size_t kMaxLength = 160;
  std::string kind;
  for (std::size_t i = 0; i < outcome.size() && kind.size() < kMaxLength;) {
    const char c = outcome[i];
    if (c >= '0' && c <= '9') {
      while (i < outcome.size() && outcome[i] >= '0' && outcome[i] <= '9') ++i;
      kind.push_back('#');
    } else if (c == '`' || c == '"' || c == '\'') {
      const std::size_t close = outcome.find(c, i + 1);
      if (close == std::string_view::npos) break;
      i = close + 1;
      kind.push_back('_');
    } else {
      kind.push_back(c);
      ++i;
    }
  }
  return kind;
}

OutcomeKinds& seen_outcomes() {
  static OutcomeKinds kinds;
  return kinds;
}

bool take_new_outcome() { return std::exchange(last_outcome_new, false); }

}  // namespace tarven_fuzz::driver

namespace tarven_fuzz {

void note_outcome(std::string_view outcome) {
  if (driver::seen_outcomes().add(outcome)) driver::last_outcome_new = true;
}

}  // namespace tarven_fuzz
