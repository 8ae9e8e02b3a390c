#pragma once

// Equality of declared values field by field, floats compared with == (so a NaN is
// unequal to itself): the `__eq__` of the enumeration wrappers. Paths compare by their
// components (`same_path_components`).

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace tarvensim_python::vsd {

template <class T>
bool native_equal(const T& a, const T& b);

namespace equality_detail {

/// The components of a POSIX path text: split at "/", a leading "/" as the root
/// component, empty components dropped and "." dropped except as the first component.
inline std::vector<std::string_view> path_components(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.starts_with('/')) out.push_back(text.substr(0, 1));
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty() && !(part == "." && !out.empty())) out.push_back(part);
    start = end + 1;
  }
  return out;
}

template <class A, class Fields>
bool fields_equal(const A& a, const A& b, const Fields& fields) {
  return tarven_utils::flat_apply([&](const auto&... f) { return (native_equal(a.*(f.member), b.*(f.member)) && ...); },
                                  fields);
}

template <class V>
bool alternative_equal(const V& variant, const typename V::alternative& a, const typename V::alternative& b) {
  namespace serde = velkora_scene_descriptor::serde;
  if constexpr (V::kind == serde::VariantKind::Unit) {
    return true;
  } else if constexpr (V::kind == serde::VariantKind::Newtype) {
    return native_equal(a.*(variant.member), b.*(variant.member));
  } else if constexpr (V::kind == serde::VariantKind::Tuple) {
    return tarven_utils::flat_apply([&](auto... m) { return (native_equal(a.*m, b.*m) && ...); }, variant.members);
  } else {
    return fields_equal(a, b, variant.fields);
  }
}

}  // namespace equality_detail

/// Whether two paths name the same components: "a/./b", "a//b/" and "a/b" do, "./a/b"
/// does not (no case folding, no ".." resolution, no file-system access).
inline bool same_path_components(const std::filesystem::path& a, const std::filesystem::path& b) {
  return equality_detail::path_components(a.native()) == equality_detail::path_components(b.native());
}

template <class T>
bool native_equal(const T& a, const T& b) {
  namespace serde = velkora_scene_descriptor::serde;
  if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return same_path_components(a, b);
  } else if constexpr (serde::Optional<T>) {
    if (a.has_value() != b.has_value()) return false;
    return !a || native_equal(*a, *b);
  } else if constexpr (serde::List<T> || serde::FixedArray<T> || serde::Set<T> || serde::NameMap<T>) {
    if (a.size() != b.size()) return false;
    auto other = b.begin();
    for (const auto& element : a) {
      if (!native_equal(element, *other)) return false;
      ++other;
    }
    return true;
  } else if constexpr (requires { a.first; a.second; }) {
    return a.first == b.first && native_equal(a.second, b.second);
  } else if constexpr (serde::MatrixArray<T>) {
    auto& ca = const_cast<T&>(a);
    auto& cb = const_cast<T&>(b);
    const auto* x = serde::MatrixArrayTraits<T>::data(ca);
    const auto* y = serde::MatrixArrayTraits<T>::data(cb);
    for (std::size_t i = 0; i < serde::MatrixArrayTraits<T>::size; ++i) {
      if (!(x[i] == y[i])) return false;
    }
    return true;
  } else if constexpr (serde::DeclaredRecord<T>) {
    return equality_detail::fields_equal(a, b, serde::declaration_of<T>().fields);
  } else if constexpr (serde::DeclaredNewtype<T>) {
    constexpr auto decl = serde::declaration_of<T>();
    return native_equal(a.*(decl.member), b.*(decl.member));
  } else if constexpr (serde::DeclaredVariantEnum<T>) {
    static constexpr auto decl = serde::declaration_of<T>();
    using Base = serde::variant_base_t<T>;
    const auto& x = static_cast<const Base&>(a);
    const auto& y = static_cast<const Base&>(b);
    if (x.index() != y.index()) return false;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool equal = false;
      ((x.index() == I ? (equal = equality_detail::alternative_equal(tarven_utils::flat_get<I>(decl.variants),
                                                                      std::get<I>(x), std::get<I>(y)))
                       : false),
       ...);
      return equal;
    }(std::make_index_sequence<std::variant_size_v<Base>>{});
  } else {
    return a == b;
  }
}

}  // namespace tarvensim_python::vsd
