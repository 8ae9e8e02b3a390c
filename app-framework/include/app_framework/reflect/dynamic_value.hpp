#pragma once

// A small dynamic value, for settings read by field name: a struct (named fields in
// order), an enum (a variant name and what the variant carries), a tuple, a bool, an
// integer, a float, text or an entity.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app_framework/ecs/entity.hpp"

namespace app_framework::reflect {

struct DynamicValue;

struct DynamicStruct {
  std::vector<std::pair<std::string, DynamicValue>> fields;
  /// The field `name`, or null.
  const DynamicValue* field(std::string_view name) const;
};

struct DynamicTuple {
  std::vector<DynamicValue> items;
};

/// One variant of an enum: nothing more for a unit variant, its fields by position for
/// a tuple variant, by name for a struct variant.
struct DynamicEnum {
  std::string variant;
  std::variant<std::monostate, DynamicTuple, DynamicStruct> payload;

  /// Field `index` of a tuple variant, or null.
  const DynamicValue* item(std::size_t index) const;
  /// Field `name` of a struct variant, or null.
  const DynamicValue* field(std::string_view name) const;
};

struct DynamicValue {
  std::variant<bool, std::int64_t, double, std::string, DynamicStruct, DynamicEnum, DynamicTuple, ecs::Entity> value;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
};

inline const DynamicValue* DynamicStruct::field(std::string_view name) const {
  for (const auto& [key, value] : fields)
    if (key == name) return &value;
  return nullptr;
}

inline const DynamicValue* DynamicEnum::item(std::size_t index) const {
  const DynamicTuple* tuple = std::get_if<DynamicTuple>(&payload);
  return tuple && index < tuple->items.size() ? &tuple->items[index] : nullptr;
}

inline const DynamicValue* DynamicEnum::field(std::string_view name) const {
  const DynamicStruct* fields = std::get_if<DynamicStruct>(&payload);
  return fields ? fields->field(name) : nullptr;
}

}  // namespace app_framework::reflect
