#pragma once

// The reflected components of one view declaration, at most one per type, not yet on
// any entity: materialize_view copies them onto the instance's entity through the
// type registry.

#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "app_framework/reflect/dynamic_value.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "app_framework/reflect/type_registry.hpp"
#include "tarven_utils/type_name.hpp"

namespace velkora_editor::view {

/// A component type: its full type path, its short name and module path, its type id.
/// Keys compare and hash by the type id alone.
struct ComponentKey {
  std::string_view type_path;
  std::type_index type_id;

  std::string short_name() const { return app_framework::reflect::short_type_name(type_path); }
  std::string module_path() const { return app_framework::reflect::module_path_of(type_path); }
  bool operator==(const ComponentKey& other) const { return type_id == other.type_id; }
};

struct ComponentKeyHash {
  std::size_t operator()(const ComponentKey& key) const noexcept { return std::hash<std::type_index>{}(key.type_id); }
};

class ViewComponents {
 public:
  using Map = std::unordered_map<ComponentKey, app_framework::reflect::DynamicValue, ComponentKeyHash>;

  /// Stores `value` as its reflected value; a value of the same type is replaced.
  template <class T>
  void insert(const T& value) {
    map_.insert_or_assign(ComponentKey{tarven_utils::type_name<T>(), typeid(T)},
                          app_framework::reflect::to_dynamic(value));
  }

  const Map& entries() const { return map_; }
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

 private:
  Map map_;
};

}  // namespace velkora_editor::view
