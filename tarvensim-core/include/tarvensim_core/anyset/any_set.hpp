#pragma once

// A store of at most one value per concrete type, found by the type's identity.
//
// The value interface V says what the store needs of a value (see storable.hpp):
// its concrete type identity (`type_id`), the two downcasting views (`as_any`,
// `as_any_mut`) and a copy (`clone_box`). Every typed access tests the object's
// view against the requested type, so an entry whose object is not of its key's
// type faults with "downcast failed" instead of being misread.
//
// The objects live in a hash map keyed by the 128-bit identity, whose hash is
// fixed at compile time (so the table order is the same in every run). Lookups
// go through a second view of the same objects: an array indexed by the type's
// slot (see type_id.hpp), one load with no allocation, lock or string work.
// Full type names are formatted only on failure paths.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/any.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/type_id.hpp"

namespace tarvensim_core::anyset {

/// What a store needs of its value interface V.
template <class V>
concept StoreValue = requires(const V& value, V& value_mut) {
  { value.type_id() } -> std::same_as<TypeId>;
  { value.as_any() } -> std::same_as<tarven_utils::any::AnyRef>;
  { value_mut.as_any_mut() } -> std::same_as<tarven_utils::any::AnyMut>;
  { value.clone_box() } -> std::same_as<std::unique_ptr<V>>;
};

/// How a value of type T becomes an owned object of interface V. A type derived
/// from V is moved into its own allocation; an interface may specialise this for
/// types that cannot derive from it (see plugin/foreign_module.hpp).
template <class V, class T>
struct Boxing {
  static std::unique_ptr<V> box(T value)
    requires std::derived_from<T, V>
  {
    return std::make_unique<T>(std::move(value));
  }
};

template <class V, class T>
concept Boxable = requires(T value) {
  { Boxing<V, T>::box(std::move(value)) } -> std::same_as<std::unique_ptr<V>>;
};

/// "Data not found: \"<full type name>\"" and its siblings quote the name.
template <class T>
std::string quoted_type_name() {
  return tarven_utils::text::debug(tarven_utils::type_name<T>());
}

template <StoreValue V>
class AnySet {
  using Slots = std::unordered_map<TypeId, std::unique_ptr<V>, TypeIdHash>;

public:
  /// An entry out of the store together with its map node (see `take_out`).
  using Node = typename Slots::node_type;

  AnySet() = default;
  AnySet(AnySet&&) noexcept = default;
  AnySet& operator=(AnySet&&) noexcept = default;
  ~AnySet() = default;

  /// The copy: the same keys, each object copied by its own `clone_box`.
  AnySet(const AnySet& other) {
    slots_.reserve(other.slots_.size());
    for (const auto& [id, object] : other.slots_) index(id, slots_.emplace(id, object->clone_box()).first->second.get());
  }
  AnySet& operator=(const AnySet& other) {
    if (this != &other) *this = AnySet(other);
    return *this;
  }

  /// The T object; faults with "Data not found: \"<T>\"" when T is absent.
  template <class T>
  const T& get() const {
    const T* found = try_get<T>();
    if (found == nullptr) tarven_utils::fault("Data not found: " + quoted_type_name<T>());
    return *found;
  }

  /// The T object, or null when T is absent.
  template <class T>
  const T* try_get() const {
    const V* object = find(type_id<T>());
    if (object == nullptr) return nullptr;
    const T* typed = object->as_any().template downcast<T>();
    if (typed == nullptr) tarven_utils::fault("downcast failed");
    return typed;
  }

  /// The T object for writing, or null when T is absent.
  template <class T>
  T* try_get_mut() {
    V* object = find_mut(type_id<T>());
    if (object == nullptr) return nullptr;
    T* typed = object->as_any_mut().template downcast<T>();
    if (typed == nullptr) tarven_utils::fault("downcast failed");
    return typed;
  }

  template <class T>
  bool contains() const {
    return find(type_id<T>()) != nullptr;
  }

  /// Stores `value`. A T already stored faults with "data already exists <T>"
  /// (bare name) and leaves the store unchanged; `value` is destroyed.
  template <class T>
    requires Boxable<V, T>
  void insert(T value) {
    constexpr TypeId key = type_id<T>();
    if (find(key) != nullptr) {
      tarven_utils::fault(fmt::format("data already exists {}", tarven_utils::type_name<T>()));
    }
    std::unique_ptr<V> object = Boxing<V, T>::box(std::move(value));
    // A type that inherits its value operations from another concrete type
    // reports that type's identity; storing it under T's key would break the
    // store's invariant.
    if (object->type_id() != key) {
      tarven_utils::fault(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}",
                                      debug(object->type_id()), debug(key)));
    }
    index(key, slots_.emplace(key, std::move(object)).first->second.get());
  }

  /// Stores `object` under its own concrete type identity; an object stored
  /// before under that identity is destroyed.
  void insert_boxed(std::unique_ptr<V> object) {
    const TypeId key = object->type_id();
    index(key, slots_.insert_or_assign(key, std::move(object)).first->second.get());
  }

  /// Takes the T object out; null (store unchanged) when T is absent.
  template <class T>
  std::unique_ptr<V> remove() {
    auto it = slots_.find(type_id<T>());
    if (it == slots_.end()) return nullptr;
    std::unique_ptr<V> object = std::move(it->second);
    slots_.erase(it);
    index(type_id<T>(), nullptr);
    return object;
  }

  /// Takes the T entry out with its map node; an empty node (store unchanged) when
  /// T is absent. Putting the node back with `put_back` allocates nothing, so a
  /// record can leave the store for a scope on every step.
  template <class T>
  Node take_out() {
    Node node = slots_.extract(type_id<T>());
    if (!node.empty()) index(node.key(), nullptr);
    return node;
  }

  /// Puts a node from `take_out` back; an empty node changes nothing. When an
  /// object of the same type was stored meanwhile, the node's object replaces it.
  void put_back(Node node) {
    if (node.empty()) return;
    auto result = slots_.insert(std::move(node));
    if (!result.inserted) result.position->second = std::move(result.node.mapped());
    index(result.position->first, result.position->second.get());
  }

  /// Every stored object as a `const V&`, in table order.
  auto iter() const {
    return slots_ | std::views::transform([](const auto& entry) -> const V& { return *entry.second; });
  }
  /// Every stored object as a `V&`, in table order.
  auto iter_mut() {
    return slots_ | std::views::transform([](auto& entry) -> V& { return *entry.second; });
  }

  std::size_t len() const { return slots_.size(); }
  bool is_empty() const { return slots_.empty(); }

private:
  const V* find(const TypeId& key) const {
    const std::uint32_t slot = key.slot();
    return slot < by_slot_.size() ? by_slot_[slot] : nullptr;
  }
  V* find_mut(const TypeId& key) {
    const std::uint32_t slot = key.slot();
    return slot < by_slot_.size() ? by_slot_[slot] : nullptr;
  }

  /// Points the slot of `key` at `object` (null: absent). The array grows only
  /// when a type is stored for the first time.
  void index(const TypeId& key, V* object) {
    const std::uint32_t slot = key.slot();
    if (slot >= by_slot_.size()) {
      if (object == nullptr) return;
      by_slot_.resize(slot + 1, nullptr);
    }
    by_slot_[slot] = object;
  }

  Slots slots_;
  /// The objects of `slots_` by their type's slot.
  std::vector<V*> by_slot_;
};

}  // namespace tarvensim_core::anyset
