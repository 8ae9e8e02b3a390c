/*
 * Builds the readable text for a failed enum conversion, with the wording chosen by kind.
 * NotAnEnum leaves out the variant name; an unlisted kind gives an empty string.
 */
#include "app_framework/reflect/enum_conversion.hpp"

#include <fmt/format.h>

namespace app_framework::reflect {

std::string EnumConversionError::message() const {
  switch (kind) {
    case Kind::NotAnEnum: return fmt::format("the value for enum `{}` is not an enum value", type_path);
    case Kind::MissingVariant: return fmt::format("variant `{}` does not exist on enum `{}`", variant, type_path);
    case Kind::InvalidPayload:
      return fmt::format("the payload of variant `{}` does not fit enum `{}`", variant, type_path);
  }
  return {};
}

}  // namespace app_framework::reflect
