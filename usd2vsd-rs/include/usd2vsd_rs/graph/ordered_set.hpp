#pragma once

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

namespace usd2vsd_rs::graph {

/// A set that iterates in insertion order; inserting a present value changes nothing.
template <class T>
class OrderedSet {
 public:
  /// False when the value was already present.
  bool insert(T value) {
    if (!members_.insert(value).second) return false;
    items_.push_back(std::move(value));
    return true;
  }
  bool contains(const T& value) const { return members_.contains(value); }
  /// The stored value equal to `value`; null when there is none.
  template <class K>
  const T* find(const K& key) const {
    auto found = members_.find(key);
    return found == members_.end() ? nullptr : &*found;
  }
  const std::vector<T>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }

  /// Keeps, in order, the values `keep` accepts.
  template <class Keep>
  void retain(Keep keep) {
    std::vector<T> kept;
    for (T& value : items_) {
      if (keep(value))
        kept.push_back(std::move(value));
      else
        members_.erase(value);
    }
    items_ = std::move(kept);
  }

 private:
  std::vector<T> items_;
  std::set<T, std::less<>> members_;
};

}  // namespace usd2vsd_rs::graph
