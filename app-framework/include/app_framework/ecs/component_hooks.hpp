#pragma once

// What a component type may declare about itself, each once, as members:
//
//   using Required = std::tuple<R...>;           components it needs: inserted
//                                                default-constructed when it is added
//                                                to an entity that lacks them
//   static void check(const World&, Entity, const C&);   before an insertion; faults
//                                                to refuse it, nothing changed yet
//   static void on_insert(World&, Entity);       after every insertion
//   static void on_replace(World&, Entity);      before its value is replaced or removed
//   static void on_remove(World&, Entity);       before it is removed (also by despawn)
//
// Hooks run before the observers of the same moment.

#include "app_framework/ecs/entity.hpp"

namespace app_framework::ecs {

class World;

namespace component_hooks {

template <class C, class W>
void check(const W& world, Entity entity, const C& value) {
  if constexpr (requires { C::check(world, entity, value); }) C::check(world, entity, value);
}
template <class C, class W>
void on_insert(W& world, Entity entity) {
  if constexpr (requires { C::on_insert(world, entity); }) C::on_insert(world, entity);
}
template <class C, class W>
void on_replace(W& world, Entity entity) {
  if constexpr (requires { C::on_replace(world, entity); }) C::on_replace(world, entity);
}
template <class C, class W>
void on_remove(W& world, Entity entity) {
  if constexpr (requires { C::on_remove(world, entity); }) C::on_remove(world, entity);
}

}  // namespace component_hooks
}  // namespace app_framework::ecs
