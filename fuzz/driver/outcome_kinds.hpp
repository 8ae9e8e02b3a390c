#pragma once

// The kinds of outcome a run has seen. An outcome's kind is the sequence of its first
// six lower-case words of two to twenty letters, outside quotes and back quotes: numbers,
// names (words with a capital, a digit or '_'), quoted text, punctuation and the text a
// message quotes from the input after its opening words drop out, so errors that differ
// only in a position, a count or a name are one kind.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tarven_fuzz::driver {

std::string outcome_kind(std::string_view outcome);

class OutcomeKinds {
public:
  /// Whether the kind of `outcome` is new; it is remembered.
  bool add(std::string_view outcome) { return kinds_.insert(outcome_kind(outcome)).second; }
  std::size_t size() const { return kinds_.size(); }

private:
  std::unordered_set<std::string> kinds_;
};

/// The kinds seen by this process's runs, and whether the last run's outcome was new.
OutcomeKinds& seen_outcomes();
bool take_new_outcome();

}  // namespace tarven_fuzz::driver
