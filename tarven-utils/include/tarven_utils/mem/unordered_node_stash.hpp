#pragma once

// Spare nodes for unordered sets and maps that are emptied and refilled on every step.

#include <utility>
#include <vector>

namespace tarven_utils::mem {

/// Nodes of an emptied `std::unordered_set` or `std::unordered_map` kept for reuse:
/// a container emptied through `recycle` and refilled through `try_emplace`
/// allocates only when it holds more entries than the stash has spare nodes.
/// A spare node is inserted exactly where a new node would be, so the container's
/// iteration order is the one `insert` / `try_emplace` of its own would give.
/// Spare nodes are storage, not contents: a copy of a stash starts without any,
/// and assigning one keeps the spare nodes of the target.
template <class Container>
class UnorderedNodeStash {
public:
  using Key = typename Container::key_type;

  UnorderedNodeStash() = default;
  UnorderedNodeStash(const UnorderedNodeStash&) {}
  UnorderedNodeStash(UnorderedNodeStash&&) noexcept = default;
  UnorderedNodeStash& operator=(const UnorderedNodeStash&) { return *this; }
  UnorderedNodeStash& operator=(UnorderedNodeStash&&) noexcept = default;

  /// Empties `container` (as `clear`, the bucket count kept), keeping its nodes
  /// here after `reset(mapped value)` for a map, to clear what the value holds.
  template <class Reset>
  void recycle(Container& container, Reset&& reset) {
    while (!container.empty()) {
      auto node = container.extract(container.begin());
      if constexpr (kIsMap) reset(node.mapped());
      spare_.push_back(std::move(node));
    }
  }

  void recycle(Container& container) {
    recycle(container, [](auto&) {});
  }

  /// As `container.try_emplace(key)` for a map (the value of a spare node as
  /// `recycle` left it) and `container.insert(key)` for a set.
  std::pair<typename Container::iterator, bool> try_emplace(Container& container, const Key& key) {
    const auto found = container.find(key);
    if (found != container.end()) return {found, false};
    if (spare_.empty()) {
      if constexpr (kIsMap) {
        return container.try_emplace(key);
      } else {
        return container.insert(key);
      }
    }
    auto node = std::move(spare_.back());
    spare_.pop_back();
    if constexpr (kIsMap) {
      node.key() = key;
    } else {
      node.value() = key;
    }
    return {container.insert(std::move(node)).position, true};
  }

  /// Spare nodes held.
  std::size_t spare() const { return spare_.size(); }

private:
  static constexpr bool kIsMap = requires { typename Container::mapped_type; };

  std::vector<typename Container::node_type> spare_;
};

}  // namespace tarven_utils::mem
