#pragma once

// A fixed list of values of different types, for compile-time declarations (record
// fields, enumeration variants, element keys).
//
// std::tuple nests one class per element and carries many constrained constructors;
// instantiating one for each of a hundred declarations costs every file that includes
// them seconds of compile time and hundreds of megabytes of compiler memory. This
// aggregate holds the same values side by side, one base class per element.

#include <cstddef>
#include <utility>

namespace tarven_utils {

template <std::size_t I, class T>
struct FlatTupleSlot {
  T value;
};

template <class Indices, class... T>
struct FlatTupleSlots;

template <std::size_t... I, class... T>
struct FlatTupleSlots<std::index_sequence<I...>, T...> : FlatTupleSlot<I, T>... {};

template <class... T>
struct FlatTuple : FlatTupleSlots<std::index_sequence_for<T...>, T...> {
  static constexpr std::size_t size = sizeof...(T);
};

template <class... T>
constexpr FlatTuple<T...> make_flat_tuple(T... values) {
  return {{{std::move(values)}...}};
}

/// Element I.
template <std::size_t I, class T>
constexpr const T& flat_get(const FlatTupleSlot<I, T>& slot) {
  return slot.value;
}

/// `fn(element 0, element 1, ...)`.
template <class Fn, class... T>
constexpr decltype(auto) flat_apply(Fn&& fn, const FlatTuple<T...>& tuple) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    return fn(flat_get<I>(tuple)...);
  }(std::index_sequence_for<T...>{});
}

}  // namespace tarven_utils
