#pragma once

#include <string_view>

namespace tarven_utils {

/// Full module path of a type as messages show it, e.g.
/// "tarvensim_core::model::options::Options". Types that appear in messages
/// (stored modules, world data, stages, compile steps) register theirs with
/// TARVEN_TYPE_NAME; asking for an unregistered type does not compile.
template <class T>
struct TypeName;

template <class T>
constexpr std::string_view type_name() {
  return TypeName<T>::value;
}

}  // namespace tarven_utils

/// Registers the full path of `Type`; use at global namespace scope.
#define TARVEN_TYPE_NAME(Type, path)                     \
  template <>                                            \
  struct tarven_utils::TypeName<Type> {                  \
    static constexpr std::string_view value = path;      \
  }
