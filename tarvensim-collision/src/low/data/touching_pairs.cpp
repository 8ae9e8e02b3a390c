/*
 * Keeps touching pairs in a vector sorted by key, so that lookups are binary searches. A detection
 * refills it in place: begin_refill marks old values stale, insert_or_assign overwrites known keys
 * and sets new ones aside, and end_refill drops what stayed stale and merges in the rest. Until
 * then, find still sees stale entries and misses those set aside.
 */
#include "tarvensim_collision/low/data/touching_pairs.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_collision::low::data {

namespace {

/// The entries' order for a search by key.
bool key_before(const TouchingPairs::Entry& entry, const TouchingPairs::Key& key) { return entry.first < key; }

}  // namespace

TouchingPairs::const_iterator TouchingPairs::find(const Key& key) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key, key_before);
  return at != entries_.end() && at->first == key ? at : entries_.end();
}

const TouchingPair& TouchingPairs::at(const Key& key) const {
  const auto found = find(key);
  if (found == end()) tarven_utils::fault(fmt::format("no touching pair ({}, {})", key.low, key.high));
  return found->second;
}

TouchingPair& TouchingPairs::operator[](const Key& key) {
  const auto at = lower_bound(key);
  if (at != entries_.end() && at->first == key) return at->second;
  // Inserting at the lower bound keeps the order but moves later entries, so references and
  // iterators taken before may no longer hold.
  return entries_.insert(at, Entry{key, TouchingPair{}})->second;
}

void TouchingPairs::clear() {
  entries_.clear();
  arrivals_.clear();
  refilling_ = false;
}

void TouchingPairs::begin_refill() {
  for (Entry& entry : entries_) entry.second = kStale;
  arrivals_.clear();
  refilling_ = true;
}

void TouchingPairs::insert_or_assign(const Key& key, const TouchingPair& value) {
  const auto at = lower_bound(key);
  if (at != entries_.end() && at->first == key) {
    at->second = value;
  } else if (refilling_) {
    // Appending spares a shift of the sorted entries per new pair; the number stored records which
    // duplicate came last.
    arrivals_.push_back({{key, value}, arrivals_.size()});
  } else {
    entries_.insert(at, Entry{key, value});
  }
}

void TouchingPairs::end_refill() {
  refilling_ = false;
  // Staleness is told by value alone, so an assigned value equal to kStale is dropped too.
  std::erase_if(entries_, [](const Entry& entry) { return entry.second == kStale; });
  if (arrivals_.empty()) return;
  // By key, a key given twice in the order it came: its last value is the one kept.
  std::sort(arrivals_.begin(), arrivals_.end(), [](const Arrival& a, const Arrival& b) {
    return a.entry.first != b.entry.first ? a.entry.first < b.entry.first : a.order < b.order;
  });
  merged_.clear();
  auto kept = entries_.begin();
  // Kept keys 1 and 4 with arrivals 2, 3, 3 merge to 1, 2, 3, 4, where 3 has its second value.
  for (std::size_t i = 0; i < arrivals_.size(); ++i) {
    const Entry& arrival = arrivals_[i].entry;
    if (i + 1 < arrivals_.size() && arrivals_[i + 1].entry.first == arrival.first) continue;
    for (; kept != entries_.end() && kept->first < arrival.first; ++kept) merged_.push_back(*kept);
    merged_.push_back(arrival);
  }
  merged_.insert(merged_.end(), kept, entries_.end());
  entries_.swap(merged_);
  arrivals_.clear();
}

std::vector<TouchingPairs::Entry>::iterator TouchingPairs::lower_bound(const Key& key) {
  return std::lower_bound(entries_.begin(), entries_.end(), key, key_before);
}

}  // namespace tarvensim_collision::low::data
