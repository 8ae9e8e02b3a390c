#pragma once

// Spare nodes for ordered maps that are emptied and refilled on every step.

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tarven_utils::mem {

/// Nodes of emptied `std::map<K, V, C>`s kept for reuse: a map emptied through
/// `recycle` (or thinned by `drop_if`) and refilled through `try_emplace` allocates
/// only when it holds more entries than the stash has spare nodes. The results are
/// those of the map's own member of that name. Copying a stash copies its spare nodes.
///
/// The spare nodes are held in a plain list, not in a map of their own: a node
/// goes through one tree operation on its way out of a map and one on its way
/// back in, and a key already present is assigned in place without taking one.
template <class K, class V, class C = std::less<K>>
class MapNodeStash {
public:
  using Map = std::map<K, V, C>;

  MapNodeStash() = default;
  MapNodeStash(const MapNodeStash& other) { copy_spare(other); }
  MapNodeStash& operator=(const MapNodeStash& other) {
    if (this != &other) {
      spare_.clear();
      copy_spare(other);
    }
    return *this;
  }
  MapNodeStash(MapNodeStash&&) noexcept = default;
  MapNodeStash& operator=(MapNodeStash&&) noexcept = default;
  ~MapNodeStash() = default;

  /// Empties `map`, keeping its nodes here.
  void recycle(Map& map) {
    spare_.reserve(spare_.size() + map.size());
    while (!map.empty()) spare_.push_back(map.extract(map.begin()));
  }

  /// The entries of `map` whose value `drop(value)` is true leave it, their nodes kept
  /// here.
  template <class Drop>
  void drop_if(Map& map, Drop drop) {
    for (auto at = map.begin(); at != map.end();) {
      if (drop(at->second)) {
        spare_.push_back(map.extract(at++));
      } else {
        ++at;
      }
    }
  }

  /// As `map.try_emplace(key, value)`.
  std::pair<typename Map::iterator, bool> try_emplace(Map& map, const K& key, V value) {
    if (spare_.empty()) return map.try_emplace(key, std::move(value));
    const auto found = map.lower_bound(key);
    if (found != map.end() && !map.key_comp()(key, found->first)) return {found, false};
    return {map.insert(found, filled_node(key, std::move(value))), true};
  }

  /// Spare nodes held.
  std::size_t spare() const { return spare_.size(); }

private:
  typename Map::node_type filled_node(const K& key, V value) {
    auto node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = key;
    node.mapped() = std::move(value);
    return node;
  }

  /// Adds a node holding a copy of each of `other`'s spare entries (nodes are
  /// made by maps only: each comes out of a map of its own).
  void copy_spare(const MapNodeStash& other) {
    spare_.reserve(other.spare_.size());
    for (const auto& node : other.spare_) {
      Map one;
      one.emplace(node.key(), node.mapped());
      spare_.push_back(one.extract(one.begin()));
    }
  }

  std::vector<typename Map::node_type> spare_;
};

}  // namespace tarven_utils::mem
