#pragma once

// The touching collider pairs of a detection, one sorted array refilled every step.

#include <cstdint>
#include <utility>
#include <vector>

#include "tarvensim_core/utils/ordered_pair.hpp"

namespace tarvensim_collision::low::data {

/// The contacts of one collider pair: (collider A, collider B, first contact, count).
struct TouchingPair {
  std::uint64_t collider_a = 0;
  std::uint64_t collider_b = 0;
  std::uint64_t first_contact = 0;
  std::uint64_t count = 0;

  friend bool operator==(const TouchingPair&, const TouchingPair&) = default;
};

/// The touching pairs by collider pair, in key order (as a `std::map` of them iterates),
/// held in one array: its readers search it by halving, and a detection refills it in
/// place (`begin_refill`, `insert_or_assign`s, `end_refill`), walking contiguous entries
/// where a tree's nodes lay apart on the heap. A key found again is assigned where it
/// lies; new keys wait aside and are merged in once, at the refill's end.
class TouchingPairs {
public:
  using Key = tarvensim_core::utils::OrderedPair;
  using Entry = std::pair<Key, TouchingPair>;
  using const_iterator = std::vector<Entry>::const_iterator;

  /// A pair the refill under way has not found again: no real pair, whose two
  /// colliders differ. Left behind by a fault, it counts no contacts.
  static constexpr TouchingPair kStale{};

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const_iterator find(const Key& key) const;
  bool contains(const Key& key) const { return find(key) != end(); }
  std::size_t count(const Key& key) const { return contains(key) ? 1 : 0; }
  /// Faults with "no touching pair (low, high)" for a key it does not hold.
  const TouchingPair& at(const Key& key) const;
  /// The key's pair, a default one inserted in its place if it has none.
  TouchingPair& operator[](const Key& key);

  /// Empties it (and ends a refill), keeping its arrays' room.
  void clear();
  /// Starts a refill: every pair marked `kStale`.
  void begin_refill();
  /// A key it holds is assigned in place; a new one is inserted in order, or, during a
  /// refill, held aside until `end_refill` (the later value wins for a key given twice).
  void insert_or_assign(const Key& key, const TouchingPair& value);
  /// Ends a refill: the pairs still stale leave, the new ones are merged in order.
  void end_refill();

private:
  std::vector<Entry>::iterator lower_bound(const Key& key);

  std::vector<Entry> entries_;
  /// A new key of the refill, with its place in the order they came.
  struct Arrival {
    Entry entry;
    std::uint64_t order = 0;
  };

  std::vector<Arrival> arrivals_;
  /// The merge's output, swapped with `entries_`: its room is kept for the next merge.
  std::vector<Entry> merged_;
  bool refilling_ = false;
};

}  // namespace tarvensim_collision::low::data
