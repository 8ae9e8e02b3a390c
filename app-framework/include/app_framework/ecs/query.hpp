#pragma once

// Queries: Query<Data, Filters...> where Data is one term or a std::tuple of terms
// (see query_terms.hpp). Items are tuples of the fetched terms; changes are judged
// against the ticks of the run that made the query.

#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

#include "app_framework/ecs/query_terms.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::ecs {

namespace query_terms {

template <class Data>
struct AsTuple {
  using type = std::tuple<Data>;
};
template <class... Terms>
struct AsTuple<std::tuple<Terms...>> {
  using type = std::tuple<Terms...>;
};

template <class Terms, class Filters>
class QueryOver;

template <class... Terms, class... Filters>
class QueryOver<std::tuple<Terms...>, std::tuple<Filters...>> {
public:
  using Item = std::tuple<typename Trait<Terms>::Item...>;

  QueryOver(World& world, Tick last_run, Tick this_run) : context_{&world, last_run, this_run} {}

  /// Calls f(items...) for every matching entity, in the walked storage's order.
  template <class F>
  void for_each(F&& f) const {
    for (Entity e : matching()) std::apply(f, fetch(e));
  }
  std::vector<Item> items() const {
    std::vector<Item> out;
    for (Entity e : matching()) out.push_back(fetch(e));
    return out;
  }
  std::vector<Entity> entities() const { return matching(); }
  std::size_t count() const { return matching().size(); }
  bool contains(Entity e) const { return context_.world->is_alive(e) && matches(e); }
  std::optional<Item> get(Entity e) const {
    if (!contains(e)) return std::nullopt;
    return fetch(e);
  }
  /// The one matching item; faults when there are none or several.
  Item single() const {
    const std::vector<Entity> found = matching();
    if (found.size() != 1) tarven_utils::fault(found.empty() ? "No entities fit the query" : "Multiple entities fit the query");
    return fetch(found.front());
  }

private:
  bool matches(Entity e) const {
    return (Trait<Terms>::matches(context_, e) && ...) && (Trait<Filters>::matches(context_, e) && ...);
  }
  Item fetch(Entity e) const { return Item(Trait<Terms>::fetch(context_, e)...); }

  std::vector<Entity> matching() const {
    // Walk the smallest storage a term requires, else every live entity.
    const ErasedSparseSet* smallest = nullptr;
    bool some_required_absent = false;
    auto consider = [&]<class Term>() {
      if constexpr (Trait<Term>::kRequired) {
        const ErasedSparseSet* set = Trait<Term>::storage(context_);
        if (!set) some_required_absent = true;
        else if (!smallest || set->size() < smallest->size()) smallest = set;
      }
    };
    (consider.template operator()<Terms>(), ...);
    (consider.template operator()<Filters>(), ...);
    std::vector<Entity> out;
    if (some_required_absent) return out;
    if (!smallest) {
      for (Entity e : context_.world->entities())
        if (matches(e)) out.push_back(e);
      return out;
    }
    for (std::size_t i = 0; i < smallest->size(); ++i)
      if (const Entity e = smallest->entity_at(i); matches(e)) out.push_back(e);
    return out;
  }

  Context context_;
};

}  // namespace query_terms

template <class Data, class... Filters>
class Query : public query_terms::QueryOver<typename query_terms::AsTuple<Data>::type, std::tuple<Filters...>> {
  using query_terms::QueryOver<typename query_terms::AsTuple<Data>::type, std::tuple<Filters...>>::QueryOver;
};

/// A query made outside a system: everything counts as new, writes are stamped now.
template <class Data, class... Filters>
Query<Data, Filters...> query(World& world) {
  return Query<Data, Filters...>(world, 0, world.change_tick());
}

}  // namespace app_framework::ecs
