#pragma once

// The type registry: what is known about each reflected type by its full type path
// (tarven_utils::type_name), short name and type id: its module path, a default value
// as a DynamicValue and, for components, how to insert one into an entity from a
// DynamicValue.
//
// Types join explicitly (register_type / register_component) or through the static
// list filled at load time by APP_FRAMEWORK_REFLECT_AT_LOAD in the registering file.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::reflect {

struct TypeRegistration {
  std::string type_path;
  std::string short_name;
  std::string module_path;
  std::type_index type_id;
  std::function<DynamicValue()> default_value;
  /// Set for components: inserts the value built from a DynamicValue.
  std::function<void(ecs::World&, ecs::Entity, const DynamicValue&)> insert_component;
};

/// "a::b::C<d::E>" → "C<E>": every path segment dropped.
std::string short_type_name(std::string_view type_path);
/// "a::b::C<d::E>" → "a::b".
std::string module_path_of(std::string_view type_path);

class TypeRegistry {
public:
  template <class T>
  TypeRegistration& register_type() {
    const std::string_view path = tarven_utils::type_name<T>();
    auto found = by_path_.find(path);
    if (found != by_path_.end()) return found->second;
    TypeRegistration registration{std::string(path), short_type_name(path), module_path_of(path), typeid(T),
                                  [] { return to_dynamic(default_of<T>()); }, {}};
    by_type_.emplace(typeid(T), std::string(path));
    return by_path_.emplace(std::string(path), std::move(registration)).first->second;
  }

  template <class T>
  TypeRegistration& register_component() {
    TypeRegistration& registration = register_type<T>();
    registration.insert_component = [](ecs::World& world, ecs::Entity entity, const DynamicValue& value) {
      world.insert(entity, from_dynamic<T>(value));
    };
    return registration;
  }

  const TypeRegistration* get(std::type_index type) const;
  const TypeRegistration* get_by_path(std::string_view type_path) const;
  /// The one registration with this short name; null when none or several have it.
  const TypeRegistration* get_by_short_name(std::string_view short_name) const;
  std::size_t size() const { return by_path_.size(); }

  /// Registers every type of the static list.
  void register_static_types();

private:
  std::map<std::string, TypeRegistration, std::less<>> by_path_;
  std::map<std::type_index, std::string> by_type_;
};

/// The list APP_FRAMEWORK_REFLECT_AT_LOAD fills while the program loads.
std::vector<void (*)(TypeRegistry&)>& static_type_list();

}  // namespace app_framework::reflect

// Field types that join the registry with the types holding them.
TARVEN_TYPE_NAME(bool, "bool");

#define APP_FRAMEWORK_REFLECT_CONCAT_(a, b) a##b
#define APP_FRAMEWORK_REFLECT_CONCAT(a, b) APP_FRAMEWORK_REFLECT_CONCAT_(a, b)
/// Adds `register_call` (a `TypeRegistry::register_...<T>` member template) for T to
/// the static list; use at namespace scope in a file the program links.
#define APP_FRAMEWORK_REFLECT_AT_LOAD(T, register_call)                                     \
  static const bool APP_FRAMEWORK_REFLECT_CONCAT(app_framework_reflect_at_load_, __LINE__) = \
      (::app_framework::reflect::static_type_list().push_back(                                \
           [](::app_framework::reflect::TypeRegistry& r) { r.template register_call<T>(); }),  \
       true)
