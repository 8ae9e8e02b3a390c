#pragma once

#include <unordered_set>
#include <vector>

namespace tarven_utils::mem::object {

/// How a pooled object is made ready for its next taker while keeping its
/// allocations. The default calls the object's own `reset()` member; containers
/// are specialised below. Specialise it for a type that cannot have the member.
template <class T>
struct ResetTraits {
  static void reset(T& obj)
    requires requires { obj.reset(); }
  {
    obj.reset();
  }
};

/// Vectors become empty and keep their capacity.
template <class E, class A>
struct ResetTraits<std::vector<E, A>> {
  static void reset(std::vector<E, A>& v) { v.clear(); }
};

/// Hash sets become empty and keep their buckets.
template <class K, class H, class Eq, class A>
struct ResetTraits<std::unordered_set<K, H, Eq, A>> {
  static void reset(std::unordered_set<K, H, Eq, A>& set) { set.clear(); }
};

/// A type whose objects can be made ready for reuse.
template <class T>
concept Reset = requires(T& obj) { ResetTraits<T>::reset(obj); };

}  // namespace tarven_utils::mem::object
