#pragma once

// Spare nodes for ordered maps that are emptied and refilled on every step.

#include <functional>
#include <map>
#include <utility>

namespace tarven_utils::mem {

/// Nodes of emptied `std::map<K, V, C>`s kept for reuse: a map emptied through
/// `recycle` and refilled through `insert_or_assign` / `try_emplace` allocates only
/// when it holds more entries than the stash has spare nodes. The results are
/// those of the map's own members of the same names. Copying a stash copies its
/// spare nodes.
template <class K, class V, class C = std::less<K>>
class MapNodeStash {
public:
  using Map = std::map<K, V, C>;

  /// Empties `map`, keeping its nodes here.
  void recycle(Map& map) { spare_.merge(map); }

  /// As `map.insert_or_assign(key, value)`.
  std::pair<typename Map::iterator, bool> insert_or_assign(Map& map, const K& key, V value) {
    if (spare_.empty()) return map.insert_or_assign(key, std::move(value));
    auto result = map.insert(filled_node(key, std::move(value)));
    if (result.inserted) return {result.position, true};
    result.position->second = std::move(result.node.mapped());
    spare_.insert(std::move(result.node));
    return {result.position, false};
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
    auto node = spare_.extract(spare_.begin());
    node.key() = key;
    node.mapped() = std::move(value);
    return node;
  }

  std::multimap<K, V, C> spare_;
};

}  // namespace tarven_utils::mem
