#pragma once

// An ordered map kept as one vector of (key, value) pairs sorted by key.

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tarven_utils/fault.hpp"

namespace tarven_utils {

/// Reads like a `std::map<K, V, C>` (ascending iteration, find, contains, at,
/// equality); lookups are binary searches over contiguous entries. A map rebuilt on
/// every step is emptied with `clear` and refilled in key order with
/// `append_ascending`, which keeps its capacity: once warm, refilling allocates
/// nothing.
template <class K, class V, class C = std::less<K>>
class FlatMap {
public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;
  using iterator = const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  const_iterator find(const K& key) const {
    const auto found = lower_bound(key);
    return found != end() && !C{}(key, found->first) ? found : end();
  }

  /// find(key), trying the entry at `hint` first: a run of lookups whose keys often
  /// follow the last key found (hint one past it) skips most of the searches.
  const_iterator find(const K& key, const_iterator hint) const {
    if (hint != end() && !C{}(hint->first, key) && !C{}(key, hint->first)) return hint;
    return find(key);
  }

  bool contains(const K& key) const { return find(key) != end(); }

  /// Throws std::out_of_range for an absent key, as std::map::at does.
  const V& at(const K& key) const {
    const auto found = find(key);
    if (found == end()) throw std::out_of_range("FlatMap::at");
    return found->second;
  }

  /// Empty, capacity kept.
  void clear() { entries_.clear(); }

  /// Adds an entry after all others; faults unless `key` follows the last key.
  void append_ascending(const K& key, V value) {
    if (!entries_.empty() && !C{}(entries_.back().first, key))
      fault("FlatMap::append_ascending: keys must be strictly ascending");
    entries_.emplace_back(key, std::move(value));
  }

  /// Gives the entries new values in place when the map holds exactly `count` keys, the
  /// k-th equal to key_at(k), entry k taking value_at(k); false, the map unchanged,
  /// otherwise. A map refilled with the same keys on every step (a body resting on one
  /// contact) is then neither emptied nor checked for ascending keys again.
  template <class KeyAt, class ValueAt>
  bool assign_if_same_keys(std::size_t count, KeyAt&& key_at, ValueAt&& value_at) {
    if (entries_.size() != count) return false;
    for (std::size_t k = 0; k < count; ++k) {
      if (!(entries_[k].first == key_at(k))) return false;
    }
    for (std::size_t k = 0; k < count; ++k) entries_[k].second = value_at(k);
    return true;
  }

  friend bool operator==(const FlatMap&, const FlatMap&) = default;

private:
  const_iterator lower_bound(const K& key) const {
    return std::lower_bound(begin(), end(), key, [](const value_type& e, const K& k) { return C{}(e.first, k); });
  }

  std::vector<value_type> entries_;
};

}  // namespace tarven_utils
