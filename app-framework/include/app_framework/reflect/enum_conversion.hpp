#pragma once

// Checked conversion of a DynamicValue into a reflected enum: where `from_dynamic` keeps
// the default, `enum_from_dynamic` says what was wrong, naming the enum's type path and
// the variant. A variant that carries data takes its payload as `try_from_dynamic` does
// (whole, every field converting).

#include <expected>
#include <string>
#include <string_view>
#include <tuple>

#include "app_framework/reflect/reflect.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::reflect {

struct EnumConversionError {
  enum class Kind { NotAnEnum, MissingVariant, InvalidPayload };
  Kind kind;
  std::string type_path;
  std::string variant;  ///< empty for NotAnEnum
  std::string message() const;
};

/// Whether the reflected enum T has a variant called `name`.
template <class T>
bool has_variant(std::string_view name) {
  if constexpr (ReflectedEnum<T>) {
    for (const auto& [variant, value] : EnumVariants<T>::variants)
      if (variant == name) return true;
    return false;
  } else {
    static_assert(ReflectedVariantEnum<T>, "T is no reflected enum");
    return std::apply([&](const auto&... variants) { return ((variants.name == name) || ...); }, T::variants());
  }
}

template <class T>
std::expected<T, EnumConversionError> enum_from_dynamic(const DynamicValue& value) {
  const std::string type_path(tarven_utils::type_name<T>());
  const DynamicEnum* e = value.as<DynamicEnum>();
  if (!e) return std::unexpected(EnumConversionError{EnumConversionError::Kind::NotAnEnum, type_path, {}});
  if (!has_variant<T>(e->variant))
    return std::unexpected(EnumConversionError{EnumConversionError::Kind::MissingVariant, type_path, e->variant});
  if (std::optional<T> out = try_from_dynamic<T>(value)) return *out;
  return std::unexpected(EnumConversionError{EnumConversionError::Kind::InvalidPayload, type_path, e->variant});
}

}  // namespace app_framework::reflect
