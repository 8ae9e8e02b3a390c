#include "velkora_usd_scene/usd_value.hpp"

#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tarven_utils/text.hpp"
#include "usd/value_type.hpp"

namespace velkora_usd_scene {
namespace {

using usd::ElementKind;

/// The components of a tuple array, `width` at a time, narrowed to float.
template <std::size_t width>
std::vector<std::array<float, width>> float_tuples(const usd::TupleArray& array) {
  std::vector<std::array<float, width>> out(array.components.size() / width);
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (std::size_t k = 0; k < width; ++k) out[i][k] = static_cast<float>(array.components[i * width + k]);
  }
  return out;
}

/// `Out` holding the moved data of a value that holds an `In`; none when it holds other data.
template <class Out, class In>
std::optional<UsdValue> take(usd::Value& value) {
  In* data = std::get_if<In>(&value.data);
  if (!data) return std::nullopt;
  if constexpr (std::is_same_v<In, usd::AssetPath>) {
    return Out{std::move(data->path)};
  } else if constexpr (std::is_same_v<Out, usd_value::FloatArray>) {
    return Out{std::vector<float>(data->begin(), data->end())};
  } else {
    return Out{std::move(*data)};
  }
}

/// Scalars and scalar arrays, by their exact base type (so that "timecode" stays aside).
std::optional<UsdValue> scalar_value(usd::Value& value, std::string_view base, bool is_array) {
  using namespace usd_value;
  if (!is_array) {
    if (base == "bool") return take<Bool, bool>(value);
    if (base == "int" || base == "int64") return take<Int, std::int64_t>(value);
    if (base == "uint" || base == "uint64") return take<Uint, std::uint64_t>(value);
    if (base == "half" || base == "float") return take<Float, double>(value);
    if (base == "double") return take<Double, double>(value);
    if (base == "string") return take<String, std::string>(value);
    if (base == "token") return take<Token, std::string>(value);
    if (base == "asset") return take<AssetPath, usd::AssetPath>(value);
    return std::nullopt;
  }
  if (base == "int" || base == "int64") return take<IntArray, std::vector<std::int64_t>>(value);
  if (base == "uint" || base == "uint64") return take<UintArray, std::vector<std::uint64_t>>(value);
  if (base == "half" || base == "float") return take<FloatArray, std::vector<double>>(value);
  if (base == "double") return take<DoubleArray, std::vector<double>>(value);
  if (base == "string") return take<StringArray, std::vector<std::string>>(value);
  if (base == "token") return take<TokenArray, std::vector<std::string>>(value);
  return std::nullopt;
}

/// Three-vectors, quaternions and the float2[] / float3[] arrays, whatever their role.
std::optional<UsdValue> tuple_value(const usd::Value& value, std::string_view base, const usd::ValueType& type) {
  using namespace usd_value;
  if (!type.is_array && type.rows == 0) {
    const auto* tuple = value.get<usd::Tuple>();
    if (!tuple || tuple->components.size() != type.width) return std::nullopt;
    const auto& c = tuple->components;
    if (base.starts_with("quat")) return Quat{{c[0], c[1], c[2], c[3]}};
    bool is_float_or_double = type.element == ElementKind::Float || type.element == ElementKind::Double;
    if (type.width == 3 && is_float_or_double) return Vec3{{c[0], c[1], c[2]}};
    return std::nullopt;
  }
  if (type.is_array && type.element == ElementKind::Float) {
    const auto* array = value.get<usd::TupleArray>();
    if (!array || array->width != type.width) return std::nullopt;
    if (type.width == 2) return Vec2fArray{float_tuples<2>(*array)};
    if (type.width == 3) return Vec3fArray{float_tuples<3>(*array)};
  }
  return std::nullopt;
}

constexpr std::string_view kKindNames[] = {
    "Bool",        "Int",        "Uint",   "IntArray",    "UintArray",  "Float",     "FloatArray",
    "Double",      "DoubleArray", "String", "Token",       "AssetPath",  "StringArray", "TokenArray",
    "PathArray",   "Quat",       "Vec3",   "Vec2fArray",  "Vec3fArray", "Unsupported",
};
static_assert(std::size(kKindNames) == std::variant_size_v<UsdValue>);

template <class T, std::size_t N>
std::string contents_of(const std::array<T, N>& tuple) {
  return tarven_utils::text::debug(std::span<const T>(tuple));
}

template <class T>
std::string contents_of(const T& scalar) {
  return tarven_utils::text::debug(scalar);
}

template <class T>
std::string contents_of(const std::vector<T>& values) {
  std::vector<std::string> items;
  for (const T& item : values) items.push_back(contents_of(item));
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + items[i];
  return out + "]";
}

}  // namespace

std::string readable(const UsdValue& value) {
  std::string contents = std::visit(
      [](const auto& data) {
        if constexpr (requires { data.values; }) return contents_of(data.values);
        else if constexpr (requires { data.wxyz; }) return contents_of(data.wxyz);
        else if constexpr (requires { data.text; }) return contents_of(data.text);
        else return contents_of(data.value);
      },
      value);
  return std::string(kKindNames[value.index()]) + "(" + contents + ")";
}

UsdValue to_usd_value(usd::Value value) {
  auto type = usd::find_value_type(value.type);
  // Whatever holds no data in its type's shape (blocked values, types the reader does not
  // know, dictionaries, list operations) stays readable text.
  if (type) {
    std::string_view base = value.type;
    if (type->is_array) base.remove_suffix(2);
    std::optional<UsdValue> converted =
        type->width == 1 ? scalar_value(value, base, type->is_array) : tuple_value(value, base, *type);
    if (converted) return std::move(*converted);
  }
  return usd_value::Unsupported{value.render()};
}

}  // namespace velkora_usd_scene
