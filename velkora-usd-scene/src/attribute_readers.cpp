#include "velkora_usd_scene/attribute_readers.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "tarven_utils/text.hpp"
#include "velkora_usd_scene/usd_value.hpp"

namespace velkora_usd_scene {

using tarven_utils::text::path_excerpt;

namespace {

using namespace usd_value;

std::optional<UsdValue> read_value(const UsdAttribute& attribute) {
  auto value = attribute.value();
  if (!value) return std::nullopt;
  return to_usd_value(std::move(*value));
}

std::expected<std::int64_t, MessageError> signed_of(const UsdAttribute& attribute, std::uint64_t value) {
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::unexpected(
        MessageError{fmt::format("integer attribute {} is out of i64 range: {}", attribute.path(), value)});
  return static_cast<std::int64_t>(value);
}

/// The first number of `values` that is NaN, or infinite unless `infinities` gives
/// infinities a meaning, as the error naming where the attribute's value is written.
template <class Range>
std::expected<void, MessageError> finite(const UsdAttribute& attribute, const Range& values,
                                         Infinities infinities = Infinities::Refused) {
  for (const auto value : values) {
    const double number = static_cast<double>(value);
    if (std::isnan(number) || (std::isinf(number) && infinities == Infinities::Refused))
      return std::unexpected(MessageError{fmt::format("{}: attribute {} holds {}, not a finite number",
                                                      attribute.value_origin(), path_excerpt(attribute.path()),
                                                      tarven_utils::text::debug(number))});
  }
  return {};
}

/// `value` when its numbers pass `finite`, else the error.
template <class T, class Range>
AttributeRead<T> checked(const UsdAttribute& attribute, T value, const Range& numbers,
                         Infinities infinities = Infinities::Refused) {
  if (auto valid = finite(attribute, numbers, infinities); !valid) return std::unexpected(valid.error());
  return value;
}

/// The data of the value when it holds the variant `V`; none otherwise.
template <class V>
const V* as(const std::optional<UsdValue>& value) {
  return value ? std::get_if<V>(&*value) : nullptr;
}

}  // namespace

AttributeRead<std::int64_t> int_attribute(const UsdAttribute& attribute) {
  auto value = read_value(attribute);
  if (const auto* i = as<Int>(value)) return i->value;
  if (const auto* u = as<Uint>(value)) return signed_of(attribute, u->value);
  return std::nullopt;
}

AttributeRead<bool> bool_attribute(const UsdAttribute& attribute) {
  auto value = read_value(attribute);
  if (const auto* b = as<Bool>(value)) return b->value;
  return std::nullopt;
}

AttributeRead<double> numeric_attribute(const UsdAttribute& attribute, Infinities infinities) {
  auto value = read_value(attribute);
  if (const auto* i = as<Int>(value)) return static_cast<double>(i->value);
  if (const auto* u = as<Uint>(value)) return static_cast<double>(u->value);
  const double* number = nullptr;
  if (const auto* f = as<Float>(value)) number = &f->value;
  if (const auto* d = as<Double>(value)) number = &d->value;
  if (!number) return std::nullopt;
  return checked(attribute, *number, std::span(number, 1), infinities);
}

AttributeRead<std::array<double, 3>> vec3_attribute(const UsdAttribute& attribute, Infinities infinities) {
  auto value = read_value(attribute);
  if (const auto* v = as<Vec3>(value)) return checked(attribute, v->value, v->value, infinities);
  return std::nullopt;
}

AttributeRead<std::array<double, 4>> quat_attribute(const UsdAttribute& attribute, Infinities infinities) {
  auto value = read_value(attribute);
  if (const auto* q = as<Quat>(value)) return checked(attribute, q->wxyz, q->wxyz, infinities);
  return std::nullopt;
}

AttributeRead<std::vector<std::int64_t>> int_vec_attribute(const UsdAttribute& attribute) {
  auto value = read_value(attribute);
  if (const auto* i = as<IntArray>(value)) return i->values;
  if (const auto* u = as<UintArray>(value)) {
    std::vector<std::int64_t> out;
    out.reserve(u->values.size());
    for (std::uint64_t element : u->values) {
      auto converted = signed_of(attribute, element);
      if (!converted) return std::unexpected(converted.error());
      out.push_back(*converted);
    }
    return out;
  }
  return std::nullopt;
}

AttributeRead<std::vector<std::array<float, 3>>> vec3f_vec_attribute(const UsdAttribute& attribute) {
  auto value = read_value(attribute);
  if (const auto* v = as<Vec3fArray>(value)) {
    if (v->values.empty()) return v->values;
    return checked(attribute, v->values, std::span(v->values.front().data(), 3 * v->values.size()));
  }
  return std::nullopt;
}

AttributeRead<std::string> token_or_string_attribute(const UsdAttribute& attribute) {
  auto value = read_value(attribute);
  if (const auto* s = as<String>(value)) return s->value;
  if (const auto* t = as<Token>(value)) return t->value;
  return std::nullopt;
}

std::expected<void, MessageError> finite_value(const UsdAttribute& attribute, const usd::Value& value) {
  if (const double* number = value.get<double>()) return finite(attribute, std::span(number, 1));
  if (const auto* tuple = value.get<usd::Tuple>()) return finite(attribute, tuple->components);
  return {};
}

std::expected<bool, MessageError> attribute_is_authored(const UsdAttribute& attribute) {
  return attribute.value().has_value();
}

std::expected<std::string, MessageError> attribute_name(std::string_view attribute_path) {
  std::size_t dot = attribute_path.rfind('.');
  if (dot == std::string_view::npos)
    return std::unexpected(MessageError{fmt::format("attribute path has no property name: {}", attribute_path)});
  return std::string(attribute_path.substr(dot + 1));
}

}  // namespace velkora_usd_scene
