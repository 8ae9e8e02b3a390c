/*
 * Turns a declared view into a live entity. materialize_view checks the identity, the existing
 * binding and every component against the registries, then spawns the entity, inserts the
 * components and records the binding. Failures come back as a MaterializeViewError, whose two text
 * methods give a readable message and a structured debug form.
 */
#include "velkora_editor/view/materialize_view.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "app_framework/reflect/app_type_registry.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor::view {

namespace ecs = app_framework::ecs;
namespace reflect = app_framework::reflect;

std::string MaterializeViewError::message() const {
  return std::visit(
      [](const auto& error) -> std::string {
        using E = std::decay_t<decltype(error)>;
        // The last branch takes whatever the others did not, so a new error type needs its own
        // test here and in debug_text.
        if constexpr (std::is_same_v<E, UnknownIdentity>)
          return fmt::format("View identity `{}` is not registered", error.identity);
        else if constexpr (std::is_same_v<E, AlreadyMaterialized>)
          return fmt::format("ViewId `{}` is already bound to {}", error.id, ecs::to_string(error.entity));
        else if constexpr (std::is_same_v<E, MissingTypeRegistration>)
          return fmt::format("View Component `{}` is not registered", error.component);
        else
          return fmt::format("View Component `{}` does not provide ReflectComponent", error.component);
      },
      case_);
}

std::string MaterializeViewError::debug_text() const {
  return std::visit(
      [](const auto& error) -> std::string {
        using E = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<E, UnknownIdentity>)
          return fmt::format("UnknownIdentity({})", error.identity.debug_text());
        else if constexpr (std::is_same_v<E, AlreadyMaterialized>)
          return fmt::format("AlreadyMaterialized {{ id: {}, entity: {} }}", error.id.debug_text(),
                             ecs::to_string(error.entity));
        else if constexpr (std::is_same_v<E, MissingTypeRegistration>)
          return fmt::format("MissingTypeRegistration {{ component: \"{}\" }}", error.component);
        else
          return fmt::format("MissingReflectComponent {{ component: \"{}\" }}", error.component);
      },
      case_);
}

// Everything that can return an error comes before the spawn, so a failed call leaves no
// half-built entity and no changed binding.
std::expected<ecs::Entity, MaterializeViewError> materialize_view(const workspace::ViewLeaf& declaration,
                                                                  ecs::World& world, BindingTable& bindings) {
  const ViewRegistry* views = world.get_resource<ViewRegistry>();
  // A world without a ViewRegistry gives the same error as an identity that is not in it.
  if (!views || !views->find(declaration.identity))
    return std::unexpected(MaterializeViewError(UnknownIdentity{declaration.identity}));
  // Only a living entity blocks the id. An empty binding, or one whose entity has died, is
  // replaced at the end.
  if (const auto bound = bindings.find(declaration.id);
      bound != bindings.end() && bound->second && world.is_alive(*bound->second))
    return std::unexpected(MaterializeViewError(AlreadyMaterialized{declaration.id, *bound->second}));

  // Without an app registry, a fresh empty one: it knows no component, so only a
  // declaration without components materialises.
  const reflect::AppTypeRegistry* shared = world.get_resource<reflect::AppTypeRegistry>();
  const reflect::AppTypeRegistry registry = shared ? *shared : reflect::AppTypeRegistry{};
  const reflect::AppTypeRegistry::Read types = registry.read();

  using Insert = decltype(reflect::TypeRegistration::insert_component);
  // Holds pointers into the type registrations and the declaration, not copies. `types` must
  // therefore stay in scope until the insert loop is done.
  std::vector<std::pair<const Insert*, const reflect::DynamicValue*>> resolved;
  for (const auto& [key, value] : declaration.components.entries()) {
    const reflect::TypeRegistration* registration = types.registry.get(key.type_id);
    if (!registration)
      return std::unexpected(MaterializeViewError(MissingTypeRegistration{std::string(key.type_path)}));
    // A type can be registered and still have no insert function, which gets its own error.
    if (!registration->insert_component)
      return std::unexpected(MaterializeViewError(MissingReflectComponent{std::string(key.type_path)}));
    resolved.emplace_back(&registration->insert_component, &value);
  }

  const ecs::Entity entity = world.spawn_empty();
  for (const auto& [insert, value] : resolved) (*insert)(world, entity, *value);
  // A declared visibility wins; otherwise the view starts visible. Running this before the loop
  // would lose that distinction.
  if (!world.has<ViewVisibility>(entity)) world.insert(entity, ViewVisibility{true});
  // Overwrites a stale entry, which a plain insert would leave in place.
  bindings.insert_or_assign(declaration.id, entity);
  return entity;
}

}  // namespace velkora_editor::view
