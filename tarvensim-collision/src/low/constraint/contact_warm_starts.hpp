#pragma once

// The warm starts of a world's contact rows, looked up row by row.

#include <cstddef>
#include <iterator>
#include <tuple>

#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/data/solved_impulse_index.hpp"

namespace tarvensim_collision::low::constraint {

/// The impulse the last solve stored under each row's key, or 0. The rows of one
/// contact have consecutive keys, and the next contact's often follow, so each key is
/// tried first at the entry after the last one found. A contact's first key (its normal
/// row's) that is not there is searched for in the map for the writer's first
/// `kSearchedMisses` such misses, and then looked up by hash (`SolvedImpulseIndex`,
/// built then) in a map of `kIndexedKeys` keys or more; any other key, or one the index
/// does not hold, is searched for.
class ContactWarmStarts {
public:
  /// A smaller map is searched: six comparisons or fewer, less than the index's build
  /// (some seventeen instructions a key) unless nearly every contact misses its hint.
  static constexpr std::size_t kIndexedKeys = 64;
  /// A few misses are searched (some ten comparisons each) where the build would cost
  /// more; a writer with more is one whose contacts leave key order.
  static constexpr std::size_t kSearchedMisses = 16;

  ContactWarmStarts(const data::SolvedImpulses& solved, data::SolvedImpulseIndex& index)
      : solved_(solved), index_(index), hint_(solved.begin()) {}

  /// The impulse stored under `key`, 0 when none is.
  float impulse(const data::SolvedImpulseKey& key) {
    auto found = solved_.end();
    if (hint_ != solved_.end() && hint_->first == key) {
      found = hint_;
    } else {
      found = solved_.find(key, first_row(key));
    }
    if (found == solved_.end()) return 0.0f;
    hint_ = std::next(found);
    return found->second;
  }

private:
  /// Where the index has `key` when it is a contact's first key, else the map's end
  /// (the search's hint then tries nothing).
  data::SolvedImpulses::const_iterator first_row(const data::SolvedImpulseKey& key) {
    if (std::get<3>(key) != 0 || solved_.size() < kIndexedKeys) return solved_.end();
    if (!indexed_) {
      if (++misses_ <= kSearchedMisses) return solved_.end();
      index_.build(solved_);
      indexed_ = true;
    }
    return solved_.begin() + static_cast<std::ptrdiff_t>(index_.find(solved_, key));
  }

  const data::SolvedImpulses& solved_;
  data::SolvedImpulseIndex& index_;
  bool indexed_ = false;
  /// Contacts' first keys that missed their hint before the index was built.
  std::size_t misses_ = 0;
  data::SolvedImpulses::const_iterator hint_;
};

}  // namespace tarvensim_collision::low::constraint
