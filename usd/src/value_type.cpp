#include "usd/value_type.hpp"

#include <array>
#include <utility>

namespace usd {
namespace {

struct NamedType {
  std::string_view name;
  ElementKind element;
  std::size_t width;
  std::size_t rows;
};

using enum ElementKind;

// Scalars, the vector families with their roles, quaternions and matrices.
constexpr std::array kTypes{
    NamedType{"bool", Bool, 1, 0},         NamedType{"uchar", Uchar, 1, 0},     NamedType{"int", Int, 1, 0},
    NamedType{"uint", Uint, 1, 0},         NamedType{"int64", Int64, 1, 0},     NamedType{"uint64", Uint64, 1, 0},
    NamedType{"half", Half, 1, 0},         NamedType{"float", Float, 1, 0},     NamedType{"double", Double, 1, 0},
    NamedType{"timecode", Double, 1, 0},   NamedType{"string", String, 1, 0},   NamedType{"token", Token, 1, 0},
    NamedType{"asset", Asset, 1, 0},       NamedType{"int2", Int, 2, 0},        NamedType{"int3", Int, 3, 0},
    NamedType{"int4", Int, 4, 0},          NamedType{"half2", Half, 2, 0},      NamedType{"half3", Half, 3, 0},
    NamedType{"half4", Half, 4, 0},        NamedType{"float2", Float, 2, 0},    NamedType{"float3", Float, 3, 0},
    NamedType{"float4", Float, 4, 0},      NamedType{"double2", Double, 2, 0},  NamedType{"double3", Double, 3, 0},
    NamedType{"double4", Double, 4, 0},    NamedType{"point3h", Half, 3, 0},    NamedType{"point3f", Float, 3, 0},
    NamedType{"point3d", Double, 3, 0},    NamedType{"vector3h", Half, 3, 0},   NamedType{"vector3f", Float, 3, 0},
    NamedType{"vector3d", Double, 3, 0},   NamedType{"normal3h", Half, 3, 0},   NamedType{"normal3f", Float, 3, 0},
    NamedType{"normal3d", Double, 3, 0},   NamedType{"color3h", Half, 3, 0},    NamedType{"color3f", Float, 3, 0},
    NamedType{"color3d", Double, 3, 0},    NamedType{"color4h", Half, 4, 0},    NamedType{"color4f", Float, 4, 0},
    NamedType{"color4d", Double, 4, 0},    NamedType{"texCoord2h", Half, 2, 0}, NamedType{"texCoord2f", Float, 2, 0},
    NamedType{"texCoord2d", Double, 2, 0}, NamedType{"texCoord3h", Half, 3, 0}, NamedType{"texCoord3f", Float, 3, 0},
    NamedType{"texCoord3d", Double, 3, 0}, NamedType{"quath", Half, 4, 0},      NamedType{"quatf", Float, 4, 0},
    NamedType{"quatd", Double, 4, 0},      NamedType{"matrix2d", Double, 4, 2}, NamedType{"matrix3d", Double, 9, 3},
    NamedType{"matrix4d", Double, 16, 4},  NamedType{"frame4d", Double, 16, 4},
};

}  // namespace

std::optional<ValueType> find_value_type(std::string_view name) {
  bool is_array = name.ends_with("[]");
  if (is_array) name.remove_suffix(2);
  for (const NamedType& type : kTypes) {
    if (type.name == name) return ValueType{type.element, type.width, type.rows, is_array};
  }
  return std::nullopt;
}

}  // namespace usd
