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
// an enum declares its variants (and, when it is not the first enumerator, its default)
// by specialising EnumVariants. An enum whose variants
// carry data is a struct holding a std::variant `value` that declares, alternative by
// alternative, each variant's name and shape:
//
//   struct Target {
//     struct None {};
//     struct Window { ecs::Entity entity; static constexpr auto fields() { ... } };
//     std::variant<None, Window> value;
//     static constexpr auto variants() {
//       return std::make_tuple(reflect::unit_variant<None>("None"),
//                              reflect::tuple_variant<Window>("Window"));
//     }
//   };
//
// Tuples and std::arrays are DynamicTuples, taken whole. A tuple variant's fields are
// taken by position, a struct variant's by name; a std::optional is the enum None /
// Some(value). `from_dynamic<T>` starts from T's default (`default_of<T>()`) and takes
// each field the value carries with the right kind; a missing or mistyped field, an
// unknown variant or an out-of-range integer keeps its default. A variant is taken
// whole: its name must be known and every field of its payload must convert.

#include <array>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <variant>

#include "app_framework/ecs/entity.hpp"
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

/// Specialise with `static constexpr std::array<std::pair<std::string_view, E>, N> variants`
/// and, for an enum whose default is not its zero value, `static constexpr E default_value`.
template <class E>
struct EnumVariants;

/// How a variant carries its data.
enum class VariantShape { Unit, Tuple, Struct };

/// The name and shape of the variant stored as alternative Alt.
template <class Alt>
struct Variant {
  std::string_view name;
  VariantShape shape;
};

template <class Alt>
constexpr Variant<Alt> unit_variant(std::string_view name) {
  return {name, VariantShape::Unit};
}
/// Alt's fields() in order; their names are not used.
template <class Alt>
constexpr Variant<Alt> tuple_variant(std::string_view name) {
  return {name, VariantShape::Tuple};
}
template <class Alt>
constexpr Variant<Alt> struct_variant(std::string_view name) {
  return {name, VariantShape::Struct};
}

template <class T>
concept ReflectedStruct = requires { T::fields(); };
template <class T>
concept ReflectedEnum = std::is_enum_v<T> && requires { EnumVariants<T>::variants; };
template <class T>
concept ReflectedVariantEnum = requires(const T& t) {
  T::variants();
  t.value.index();
};

template <class T>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class A, std::size_t N>
struct IsArray<std::array<A, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class A>
struct IsOptional<std::optional<A>> : std::true_type {};

/// T's default: the declared default_value of a reflected enum that has one, else T{}.
template <class T>
constexpr T default_of() {
  if constexpr (ReflectedEnum<T> && requires { EnumVariants<T>::default_value; })
    return EnumVariants<T>::default_value;
  else
    return T{};
}

/// Writes `value` into `out` when it has the kind T needs; returns whether it did.
template <class T>
bool assign_from(T& out, const DynamicValue& value);

template <class T>
DynamicValue to_dynamic(const T& in);

template <class T>
T from_dynamic(const DynamicValue& value) {
  T out = default_of<T>();
  assign_from(out, value);
  return out;
}

/// The T `value` describes; none when it is not of T's kind (for an enum: an unknown
/// variant, or a payload that does not convert).
template <class T>
std::optional<T> try_from_dynamic(const DynamicValue& value) {
  T out = default_of<T>();
  if (!assign_from(out, value)) return std::nullopt;
  return out;
}

namespace detail {

/// Alt built from a variant's payload, every field present and converting; none otherwise.
template <class Alt>
std::optional<Alt> variant_from_dynamic(const Variant<Alt>& variant, const DynamicEnum& value) {
  Alt out{};
  if constexpr (ReflectedStruct<Alt>) {
    constexpr std::size_t count = std::tuple_size_v<decltype(Alt::fields())>;
    const bool by_position = variant.shape == VariantShape::Tuple;
    const DynamicTuple* items = std::get_if<DynamicTuple>(&value.payload);
    if (by_position && (!items || items->items.size() != count)) return std::nullopt;
    bool ok = true;
    std::size_t index = 0;
    std::apply(
        [&](const auto&... fields) {
          ((ok = ok && [&](const auto& field) {
             const DynamicValue* source = by_position ? value.item(index++) : value.field(field.name);
             return source && assign_from(out.*(field.member), *source);
           }(fields)),
           ...);
        },
        Alt::fields());
    if (!ok) return std::nullopt;
  }
  return out;
}

template <class Alt>
DynamicEnum variant_to_dynamic(const Variant<Alt>& variant, const Alt& in) {
  DynamicEnum out{std::string(variant.name), {}};
  if constexpr (ReflectedStruct<Alt>) {
    if (variant.shape == VariantShape::Tuple) {
      DynamicTuple items;
      std::apply([&](const auto&... fields) { (items.items.push_back(to_dynamic(in.*(fields.member))), ...); },
                 Alt::fields());
      out.payload = std::move(items);
    } else if (variant.shape == VariantShape::Struct) {
      DynamicStruct named;
      std::apply(
          [&](const auto&... fields) {
            (named.fields.emplace_back(fields.name, to_dynamic(in.*(fields.member))), ...);
          },
          Alt::fields());
      out.payload = std::move(named);
    }
  }
  return out;
}

}  // namespace detail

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
  } else if constexpr (std::same_as<T, ecs::Entity>) {
    if (const ecs::Entity* entity = value.as<ecs::Entity>()) return out = *entity, true;
    return false;
  } else if constexpr (ReflectedEnum<T>) {
    const DynamicEnum* e = value.as<DynamicEnum>();
    if (!e) return false;
    for (const auto& [name, variant] : EnumVariants<T>::variants)
      if (name == e->variant) return out = variant, true;
    return false;
  } else if constexpr (IsOptional<T>::value) {
    const DynamicEnum* e = value.as<DynamicEnum>();
    if (!e) return false;
    if (e->variant == "None") return out.reset(), true;
    typename T::value_type inner{};
    if (e->variant != "Some" || !e->item(0) || !assign_from(inner, *e->item(0))) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (ReflectedVariantEnum<T>) {
    const DynamicEnum* e = value.as<DynamicEnum>();
    if (!e) return false;
    bool found = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            const auto variant = std::get<I>(T::variants());
            using Alt = std::variant_alternative_t<I, decltype(out.value)>;
            static_assert(std::same_as<decltype(variant), const Variant<Alt>>,
                          "variants() lists the alternatives in their order");
            if (found || variant.name != e->variant) return;
            found = true;
            if (std::optional<Alt> alt = detail::variant_from_dynamic(variant, *e))
              out.value.template emplace<I>(std::move(*alt));
            else
              found = false;
          }(),
          ...);
    }(std::make_index_sequence<std::variant_size_v<decltype(out.value)>>());
    return found;
  } else if constexpr (IsTuple<T>::value || IsArray<T>::value) {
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
  } else if constexpr (std::same_as<T, ecs::Entity>) {
    return {in};
  } else if constexpr (ReflectedEnum<T>) {
    for (const auto& [name, variant] : EnumVariants<T>::variants)
      if (variant == in) return {DynamicEnum{std::string(name), {}}};
    return {DynamicEnum{}};
  } else if constexpr (IsOptional<T>::value) {
    if (!in) return {DynamicEnum{"None", {}}};
    return {DynamicEnum{"Some", DynamicTuple{{to_dynamic(*in)}}}};
  } else if constexpr (ReflectedVariantEnum<T>) {
    DynamicEnum out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((in.value.index() == I ? void(out = detail::variant_to_dynamic(std::get<I>(T::variants()), std::get<I>(in.value)))
                              : void()),
       ...);
    }(std::make_index_sequence<std::variant_size_v<decltype(in.value)>>());
    return {std::move(out)};
  } else if constexpr (IsTuple<T>::value || IsArray<T>::value) {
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
