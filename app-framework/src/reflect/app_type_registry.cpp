/*
 * Gives a world its type registry, filled with the statically listed types; later calls return the
 * existing one unchanged.
 */
#include "app_framework/reflect/app_type_registry.hpp"

namespace app_framework::reflect {

AppTypeRegistry& init_type_registry(ecs::World& world) {
  if (world.contains_resource<AppTypeRegistry>()) return world.resource<AppTypeRegistry>();
  AppTypeRegistry registry;
  registry.write().registry.register_static_types();
  world.insert_resource(std::move(registry));
  return world.resource<AppTypeRegistry>();
}

}  // namespace app_framework::reflect
