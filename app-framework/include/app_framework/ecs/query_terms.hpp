#pragma once

// What a query fetches and how it filters, one trait per term.
//
//   fetched terms:  T (read, `const T&`), Ref<T> (read with change state), Mut<T>
//                   (write, stamps changes), Entity, Maybe<T> (`const T*`, null when absent)
//   filters:        With<T>, Without<T>, Added<T>, Changed<T>
//
// A term that needs the component reports its storage, so the query can walk the
// smallest one.

#include "app_framework/ecs/world.hpp"

namespace app_framework::ecs {

template <class T>
struct Maybe {};
template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};

namespace query_terms {

struct Context {
  World* world;
  Tick last_run;
  Tick this_run;
};

/// A term that needs T on the entity.
template <class T>
struct NeedsComponent {
  static constexpr bool kRequired = true;
  static const ErasedSparseSet* storage(const Context& c) { return c.world->storage<T>(); }
};

/// A term that does not narrow by presence.
struct Unrestricted {
  static constexpr bool kRequired = false;
  static const ErasedSparseSet* storage(const Context&) { return nullptr; }
  static bool matches(const Context&, Entity) { return true; }
};

template <class Term>
struct Trait : NeedsComponent<Term> {
  using Item = const Term&;
  static bool matches(const Context& c, Entity e) { return c.world->has<Term>(e); }
  static Item fetch(const Context& c, Entity e) { return *c.world->get<Term>(e); }
};

template <class T>
struct Trait<Ref<T>> : NeedsComponent<T> {
  using Item = Ref<T>;
  static bool matches(const Context& c, Entity e) { return c.world->has<T>(e); }
  static Item fetch(const Context& c, Entity e) {
    SparseSet<T>& set = *c.world->storage<T>();
    return Ref<T>(*set.get(e), *set.ticks_mut(e), c.last_run, c.this_run);
  }
};

template <class T>
struct Trait<Mut<T>> : NeedsComponent<T> {
  using Item = Mut<T>;
  static bool matches(const Context& c, Entity e) { return c.world->has<T>(e); }
  static Item fetch(const Context& c, Entity e) {
    SparseSet<T>& set = *c.world->storage<T>();
    return Mut<T>(*set.get(e), *set.ticks_mut(e), c.last_run, c.this_run);
  }
};

template <>
struct Trait<Entity> : Unrestricted {
  using Item = Entity;
  static Item fetch(const Context&, Entity e) { return e; }
};

template <class T>
struct Trait<Maybe<T>> : Unrestricted {
  using Item = const T*;
  static Item fetch(const Context& c, Entity e) { return c.world->get<T>(e); }
};

template <class T>
struct Trait<With<T>> : NeedsComponent<T> {
  static bool matches(const Context& c, Entity e) { return c.world->has<T>(e); }
};

template <class T>
struct Trait<Without<T>> : Unrestricted {
  static bool matches(const Context& c, Entity e) { return !c.world->has<T>(e); }
};

template <class T>
struct Trait<Added<T>> : NeedsComponent<T> {
  static bool matches(const Context& c, Entity e) {
    const SparseSet<T>* set = c.world->storage<T>();
    const ComponentTicks* ticks = set ? set->ticks(e) : nullptr;
    return ticks && ticks->is_added(c.last_run, c.this_run);
  }
};

template <class T>
struct Trait<Changed<T>> : NeedsComponent<T> {
  static bool matches(const Context& c, Entity e) {
    const SparseSet<T>* set = c.world->storage<T>();
    const ComponentTicks* ticks = set ? set->ticks(e) : nullptr;
    return ticks && ticks->is_changed(c.last_run, c.this_run);
  }
};

}  // namespace query_terms
}  // namespace app_framework::ecs
