#include "velkora_usd_scene/usd_value.hpp"

#include <optional>
#include <string_view>
#include <utility>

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

/// Scalars and scalar arrays, by their exact base type (so that "timecode" stays aside).
std::optional<UsdValue> scalar_value(usd::Value& value, std::string_view base, bool is_array) {
  using namespace usd_value;
  if (!is_array) {
    if (base == "bool") return Bool{*value.get<bool>()};
    if (base == "int" || base == "int64") return Int{*value.get<std::int64_t>()};
    if (base == "uint" || base == "uint64") return Uint{*value.get<std::uint64_t>()};
    if (base == "half" || base == "float") return Float{*value.get<double>()};
    if (base == "double") return Double{*value.get<double>()};
    if (base == "string") return String{std::move(*std::get_if<std::string>(&value.data))};
    if (base == "token") return Token{std::move(*std::get_if<std::string>(&value.data))};
    if (base == "asset") return AssetPath{std::move(std::get_if<usd::AssetPath>(&value.data)->path)};
    return std::nullopt;
  }
  if (base == "int" || base == "int64") return IntArray{std::move(*std::get_if<std::vector<std::int64_t>>(&value.data))};
  if (base == "uint" || base == "uint64")
    return UintArray{std::move(*std::get_if<std::vector<std::uint64_t>>(&value.data))};
  if (base == "half" || base == "float") {
    const auto& items = *value.get<std::vector<double>>();
    return FloatArray{std::vector<float>(items.begin(), items.end())};
  }
  if (base == "double") return DoubleArray{std::move(*std::get_if<std::vector<double>>(&value.data))};
  if (base == "string") return StringArray{std::move(*std::get_if<std::vector<std::string>>(&value.data))};
  if (base == "token") return TokenArray{std::move(*std::get_if<std::vector<std::string>>(&value.data))};
  return std::nullopt;
}

/// Three-vectors, quaternions and the float2[] / float3[] arrays, whatever their role.
std::optional<UsdValue> tuple_value(const usd::Value& value, std::string_view base, const usd::ValueType& type) {
  using namespace usd_value;
  if (!type.is_array && type.rows == 0) {
    const auto& c = value.get<usd::Tuple>()->components;
    if (base.starts_with("quat")) return Quat{{c[0], c[1], c[2], c[3]}};
    bool is_float_or_double = type.element == ElementKind::Float || type.element == ElementKind::Double;
    if (type.width == 3 && is_float_or_double) return Vec3{{c[0], c[1], c[2]}};
    return std::nullopt;
  }
  if (type.is_array && type.element == ElementKind::Float && !base.starts_with("quat")) {
    const auto& array = *value.get<usd::TupleArray>();
    if (type.width == 2) return Vec2fArray{float_tuples<2>(array)};
    if (type.width == 3) return Vec3fArray{float_tuples<3>(array)};
  }
  return std::nullopt;
}

}  // namespace

UsdValue to_usd_value(usd::Value value) {
  auto type = usd::find_value_type(value.type);
  // A blocked value, a value of a type the reader keeps as text, dictionaries and list
  // operations hold no data of the type the name announces.
  bool typed_data = type && !value.is_none() && !value.get<usd::Unknown>();
  if (typed_data) {
    std::string_view base = value.type;
    if (type->is_array) base.remove_suffix(2);
    std::optional<UsdValue> converted =
        type->width == 1 ? scalar_value(value, base, type->is_array) : tuple_value(value, base, *type);
    if (converted) return std::move(*converted);
  }
  return usd_value::Unsupported{value.render()};
}

}  // namespace velkora_usd_scene
