#include "outcome_kinds.hpp"

#include <cctype>
#include <utility>

#include "tarven_fuzz/outcome.hpp"

namespace tarven_fuzz::driver {

namespace {

bool last_outcome_new = false;

}  // namespace

std::string outcome_kind(std::string_view outcome) {
  constexpr std::size_t kMaxWords = 6;
  // A message's own words are short; a longer run of letters is input text it quotes
  // (kept, 1 KB a kind, the kinds of a million runs took a gigabyte).
  constexpr std::size_t kMaxWordLength = 20;
  std::string kind;
  std::string word;
  std::size_t words = 0;
  auto end_word = [&] {
    if (word.size() >= 2 && word.size() <= kMaxWordLength && words < kMaxWords) {
      kind += (kind.empty() ? "" : " ") + word;
      ++words;
    }
    word.clear();
  };
  for (std::size_t i = 0; i < outcome.size() && words < kMaxWords; ++i) {
    const char c = outcome[i];
    if (c == '`' || c == '"' || c == '\'') {
      end_word();
      const std::size_t close = outcome.find(c, i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c >= 'a' && c <= 'z') {
      word.push_back(c);
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      // Part of a name or a number: the whole word goes.
      while (i + 1 < outcome.size() && (std::isalnum(static_cast<unsigned char>(outcome[i + 1])) || outcome[i + 1] == '_')) ++i;
      word.clear();
    } else {
      end_word();
    }
  }
  end_word();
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
