#pragma once

// Keys of the world's per-type maps (components, resources, observers). Hashing a
// std::type_index hashes the type's mangled name, its length and then its bytes, on
// every lookup, and a map without cached hashes hashes again each key it walks past in a
// bucket; with a few thousand lookups a frame that was half the frame's CPU time. A key
// carries its hash, computed once per type.

#include <cstddef>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace app_framework::ecs {

class TypeKey {
public:
  explicit TypeKey(const std::type_info& type) : type_(type), hash_(type.hash_code()) {}

  /// The key of T, made on first use.
  template <class T>
  static const TypeKey& of() {
    static const TypeKey key(typeid(T));
    return key;
  }

  std::type_index type() const { return type_; }
  std::size_t hash() const { return hash_; }
  /// Equal hashes first: two types' names are compared only when their hashes collide.
  bool operator==(const TypeKey& other) const { return hash_ == other.hash_ && type_ == other.type_; }

private:
  std::type_index type_;
  std::size_t hash_;
};

struct TypeKeyHash {
  std::size_t operator()(const TypeKey& key) const noexcept { return key.hash(); }
};

/// A map keyed by type.
template <class Value>
using TypeMap = std::unordered_map<TypeKey, Value, TypeKeyHash>;

}  // namespace app_framework::ecs
