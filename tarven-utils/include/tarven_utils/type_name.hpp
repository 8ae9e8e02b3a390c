#pragma once

// Full type names as messages show them.
//
// A name is the type's module path joined by "::", e.g.
// "tarvensim_core::model::options::Options". A generic type appends its
// arguments in angle brackets, separated by ", ", each written the same way; an
// interface (an abstract class) used as an argument is written "dyn <path>":
//
//   "tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>"
//   "tarvensim_core::pipeline::plugin_set::GenericPluginSet<dyn tarvensim_core::...::ConstraintPlugin>"
//
// Names are built at compile time; asking for an unregistered type does not compile.

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace tarven_utils {

/// The registered name of T in `value` (a std::string_view with static storage).
/// Plain types specialise it with TARVEN_TYPE_NAME; generic types derive their
/// partial specialisation from GenericTypeName.
template <class T>
struct TypeName;

template <class T>
constexpr std::string_view type_name() {
  return TypeName<T>::value;
}

/// A string literal usable as a template argument.
template <std::size_t N>
struct NameLiteral {
  char chars[N];

  consteval NameLiteral(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

/// The name `Path<Arg1, Arg2, ...>`, each argument by its registered name, an
/// abstract argument prefixed with "dyn ". Use it as the base of a partial
/// specialisation:
///
///   template <class T>
///   struct tarven_utils::TypeName<ns::Holder<T>> : tarven_utils::GenericTypeName<"ns::Holder", T> {};
template <NameLiteral Path, class... Args>
struct GenericTypeName {
private:
  static constexpr std::string_view dyn = "dyn ";

  template <class A>
  static constexpr std::size_t arg_size() {
    return (std::is_abstract_v<A> ? dyn.size() : 0) + type_name<A>().size();
  }

  static constexpr std::size_t size =
      Path.view().size() + 2 + (arg_size<Args>() + ... + 0) + (sizeof...(Args) > 0 ? 2 * (sizeof...(Args) - 1) : 0);

  static constexpr std::array<char, size> build() {
    std::array<char, size> out{};
    std::size_t at = 0;
    auto append = [&](std::string_view part) {
      for (char c : part) out[at++] = c;
    };
    append(Path.view());
    append("<");
    bool first = true;
    auto append_arg = [&]<class A>() {
      if (!first) append(", ");
      first = false;
      if (std::is_abstract_v<A>) append(dyn);
      append(type_name<A>());
    };
    (append_arg.template operator()<Args>(), ...);
    append(">");
    return out;
  }

  static constexpr std::array<char, size> chars = build();

public:
  static constexpr std::string_view value{chars.data(), chars.size()};
};

}  // namespace tarven_utils

/// Registers the full path of the plain type `Type`; use at global namespace scope.
#define TARVEN_TYPE_NAME(Type, path)                     \
  template <>                                            \
  struct tarven_utils::TypeName<Type> {                  \
    static constexpr std::string_view value = path;      \
  }
