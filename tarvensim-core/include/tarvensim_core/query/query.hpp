#pragma once

// Typed queries: one reference, or several at once as a tuple, from one store or
// from the model-and-world pair of a stage's context.
//
// An element is written as the reference it yields: `const T&` (shared) or `T&`
// (exclusive).
//
//   const Options& options = query<const Options&>(model_store);
//   auto [scene, links] = query<const LowPhyScene&, LinkKinematics&>(model_store, world_store);
//
// A tuple first checks that its types are pairwise distinct (whatever their
// access kinds, and whether or not they are stored): distinct types have
// distinct entries, which is what makes exclusive references beside other
// references into the same store sound. Then it resolves its elements in
// element order (braced initialisation evaluates left to right); the first one
// that is absent ends the call with "Type not found: \"<T>\"".
//
// Layered queries (model store shared, world store exclusive): a shared element
// comes from the world when the world stores it, else from the model; an
// exclusive element comes from the world only. A world's copy of a model
// parameter thus shadows the model's module for every shared read.

#include <tuple>
#include <type_traits>
#include <utility>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/anyset/any_set.hpp"
#include "tarvensim_core/anyset/type_id.hpp"

namespace tarvensim_core::query {

/// `const T&`: a shared reference to a T.
template <class Q>
concept Shared = std::is_lvalue_reference_v<Q> && std::is_const_v<std::remove_reference_t<Q>>;

/// `T&`: an exclusive reference to a T.
template <class Q>
concept Exclusive = std::is_lvalue_reference_v<Q> && !std::is_const_v<std::remove_reference_t<Q>>;

template <class Q>
concept Element = Shared<Q> || Exclusive<Q>;

/// The stored type an element asks for.
template <class Q>
using Target = std::remove_cvref_t<Q>;

/// One element's result, or the tuple of them.
template <class... Qs>
using QueryResult =
    std::conditional_t<sizeof...(Qs) == 1, std::tuple_element_t<0, std::tuple<Qs...>>, std::tuple<Qs...>>;

/// True when two of the types are one type. Distinct types have distinct
/// identities, so this is decided at compile time.
template <class T, class... Rest>
constexpr bool has_duplicate_type() {
  if constexpr (sizeof...(Rest) == 0) {
    return false;
  } else {
    return (std::is_same_v<T, Rest> || ...) || has_duplicate_type<Rest...>();
  }
}

/// Faults with "Duplicate type is not allowed in query" when two elements name
/// one type.
template <class... Qs>
void check_distinct() {
  if constexpr (has_duplicate_type<Target<Qs>...>()) tarven_utils::fault("Duplicate type is not allowed in query");
}

namespace detail {

template <class T>
[[noreturn]] void type_not_found() {
  tarven_utils::fault("Type not found: " + anyset::quoted_type_name<T>());
}

template <Shared Q, class V>
Q resolve_shared(const anyset::AnySet<V>& store) {
  using T = Target<Q>;
  const T* found = store.template try_get<T>();
  if (found == nullptr) type_not_found<T>();
  return *found;
}

template <Exclusive Q, class V>
Q resolve_exclusive(anyset::AnySet<V>& store) {
  using T = Target<Q>;
  T* found = store.template try_get_mut<T>();
  if (found == nullptr) type_not_found<T>();
  return *found;
}

/// One element from one store held exclusively.
template <Element Q, class V>
Q resolve(anyset::AnySet<V>& store) {
  if constexpr (Shared<Q>) {
    return resolve_shared<Q>(store);
  } else {
    return resolve_exclusive<Q>(store);
  }
}

/// One element from the model-and-world pair.
template <Element Q, class M, class D>
Q resolve_layered(const anyset::AnySet<M>& model, anyset::AnySet<D>& world) {
  using T = Target<Q>;
  if constexpr (Shared<Q>) {
    if (const T* in_world = std::as_const(world).template try_get<T>()) return *in_world;
    return resolve_shared<Q>(model);
  } else {
    return resolve_exclusive<Q>(world);
  }
}

}  // namespace detail

/// One to four elements, any mix of shared and exclusive, from a store held
/// exclusively.
template <Element... Qs, class V>
  requires(sizeof...(Qs) >= 1 && sizeof...(Qs) <= 4)
QueryResult<Qs...> query(anyset::AnySet<V>& store) {
  check_distinct<Qs...>();
  if constexpr (sizeof...(Qs) == 1) {
    return (detail::resolve<Qs>(store), ...);
  } else {
    return std::tuple<Qs...>{detail::resolve<Qs>(store)...};
  }
}

/// One to four shared elements from a store held shared.
template <Shared... Qs, class V>
  requires(sizeof...(Qs) >= 1 && sizeof...(Qs) <= 4)
QueryResult<Qs...> query(const anyset::AnySet<V>& store) {
  check_distinct<Qs...>();
  if constexpr (sizeof...(Qs) == 1) {
    return (detail::resolve_shared<Qs>(store), ...);
  } else {
    return std::tuple<Qs...>{detail::resolve_shared<Qs>(store)...};
  }
}

/// One to five elements from the model's store (shared) and the world's store
/// (exclusive): shared elements from the world first, then the model; exclusive
/// elements from the world only.
template <Element... Qs, class M, class D>
  requires(sizeof...(Qs) >= 1 && sizeof...(Qs) <= 5)
QueryResult<Qs...> query(const anyset::AnySet<M>& model, anyset::AnySet<D>& world) {
  check_distinct<Qs...>();
  if constexpr (sizeof...(Qs) == 1) {
    return (detail::resolve_layered<Qs>(model, world), ...);
  } else {
    return std::tuple<Qs...>{detail::resolve_layered<Qs>(model, world)...};
  }
}

}  // namespace tarvensim_core::query
