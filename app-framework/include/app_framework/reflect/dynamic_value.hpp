#pragma once

// A small dynamic value, for settings read by field name: a struct (named fields in
// order), an enum (by variant name), a tuple, a bool, an integer, a float or text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace app_framework::reflect {

struct DynamicValue;

struct DynamicStruct {
  std::vector<std::pair<std::string, DynamicValue>> fields;
  /// The field `name`, or null.
  const DynamicValue* field(std::string_view name) const;
};

struct DynamicEnum {
  std::string variant;
};

struct DynamicTuple {
  std::vector<DynamicValue> items;
};

struct DynamicValue {
  std::variant<bool, std::int64_t, double, std::string, DynamicStruct, DynamicEnum, DynamicTuple> value;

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

}  // namespace app_framework::reflect
