#pragma once

// Reflected types and their conversion from and to DynamicValue.
//
// A struct declares its fields once, as a static member:
//
//   struct Bloom {
//     float intensity = 0.15f;
//     Mode mode = Mode::Energy;
//     static constexpr auto fields() {
//       return std::make_tuple(reflect::field("intensity", &Bloom::intensity),
//                              reflect::field("mode", &Bloom::mode));
//     }
//   };
//
// an enum declares its variants by specialising EnumVariants. `from_dynamic<T>`
// starts from T{} and takes each field the value carries with the right kind; a
// missing or mistyped field, an unknown variant or an out-of-range integer keeps
// its default.

#include <array>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app_framework/reflect/dynamic_value.hpp"

namespace app_framework::reflect {

template <class Owner, class Member>
struct Field {
  std::string_view name;
  Member Owner::*member;
};

template <class Owner, class Member>
constexpr Field<Owner, Member> field(std::string_view name, Member Owner::*member) {
  return {name, member};
}

/// Specialise with `static constexpr std::array<std::pair<std::string_view, E>, N> variants`.
template <class E>
struct EnumVariants;

template <class T>
concept ReflectedStruct = requires { T::fields(); };
template <class T>
concept ReflectedEnum = std::is_enum_v<T> && requires { EnumVariants<T>::variants; };

template <class T>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};

/// Writes `value` into `out` when it has the kind T needs; returns whether it did.
template <class T>
bool assign_from(T& out, const DynamicValue& value);

template <class T>
T from_dynamic(const DynamicValue& value) {
  T out{};
  assign_from(out, value);
  return out;
}

template <class T>
bool assign_from(T& out, const DynamicValue& value) {
  if constexpr (std::same_as<T, bool>) {
    if (const bool* b = value.as<bool>()) return out = *b, true;
    return false;
  } else if constexpr (std::integral<T>) {
    const std::int64_t* i = value.as<std::int64_t>();
    if (!i || !std::in_range<T>(*i)) return false;
    out = static_cast<T>(*i);
    return true;
  } else if constexpr (std::floating_point<T>) {
    if (const double* d = value.as<double>()) return out = static_cast<T>(*d), true;
    if (const std::int64_t* i = value.as<std::int64_t>()) return out = static_cast<T>(*i), true;
    return false;
  } else if constexpr (std::same_as<T, std::string>) {
    if (const std::string* s = value.as<std::string>()) return out = *s, true;
    return false;
  } else if constexpr (ReflectedEnum<T>) {
    const DynamicEnum* e = value.as<DynamicEnum>();
    if (!e) return false;
    for (const auto& [name, variant] : EnumVariants<T>::variants)
      if (name == e->variant) return out = variant, true;
    return false;
  } else if constexpr (IsTuple<T>::value) {
    const DynamicTuple* t = value.as<DynamicTuple>();
    if (!t || t->items.size() != std::tuple_size_v<T>) return false;
    T staged = out;  // all items or none
    bool ok = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((ok = ok && assign_from(std::get<I>(staged), t->items[I])), ...);
    }(std::make_index_sequence<std::tuple_size_v<T>>());
    if (ok) out = std::move(staged);
    return ok;
  } else {
    static_assert(ReflectedStruct<T>, "the type declares no fields");
    const DynamicStruct* s = value.as<DynamicStruct>();
    if (!s) return false;
    std::apply(
        [&](const auto&... fields) {
          ((s->field(fields.name) ? void(assign_from(out.*(fields.member), *s->field(fields.name))) : void()), ...);
        },
        T::fields());
    return true;
  }
}

template <class T>
DynamicValue to_dynamic(const T& in) {
  if constexpr (std::same_as<T, bool>) {
    return {in};
  } else if constexpr (std::integral<T>) {
    return {static_cast<std::int64_t>(in)};
  } else if constexpr (std::floating_point<T>) {
    return {static_cast<double>(in)};
  } else if constexpr (std::same_as<T, std::string>) {
    return {in};
  } else if constexpr (ReflectedEnum<T>) {
    for (const auto& [name, variant] : EnumVariants<T>::variants)
      if (variant == in) return {DynamicEnum{std::string(name)}};
    return {DynamicEnum{}};
  } else if constexpr (IsTuple<T>::value) {
    DynamicTuple out;
    std::apply([&](const auto&... items) { (out.items.push_back(to_dynamic(items)), ...); }, in);
    return {std::move(out)};
  } else {
    DynamicStruct out;
    std::apply([&](const auto&... fields) { (out.fields.emplace_back(std::string(fields.name), to_dynamic(in.*(fields.member))), ...); },
               T::fields());
    return {std::move(out)};
  }
}

}  // namespace app_framework::reflect
