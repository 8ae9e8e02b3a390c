#pragma once

// Resource access whose faults name the missing type, for resources with a registered
// type name: "Resource does not exist: <type path>". World::resource says only
// "Resource does not exist", as it knows no names.

#include <string>
#include <utility>

#include <fmt/format.h>

#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::ecs {

template <class R>
std::string missing_resource_text() {
  return fmt::format("Resource does not exist: {}", tarven_utils::type_name<R>());
}

/// The resource R; faults naming R when it is absent.
template <class R>
R& named_resource(World& world) {
  if (!world.contains_resource<R>()) tarven_utils::fault(missing_resource_text<R>());
  return world.resource<R>();
}

/// World::resource_scope, faulting naming R when it is absent.
template <class R, class F>
decltype(auto) named_resource_scope(World& world, F&& f) {
  if (!world.contains_resource<R>()) tarven_utils::fault(missing_resource_text<R>());
  return world.resource_scope<R>(std::forward<F>(f));
}

}  // namespace app_framework::ecs
