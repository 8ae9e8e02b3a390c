/*
 * Checks the names that type_name gives to registered types and to templates built from them.
 * Plain types get a fixed path through the macro, while templates specialise TypeName and have
 * their name composed from a base path and the names of their arguments. These registrations stand
 * before the tests because a specialisation must be declared before its first use.
 */
#include "tarven_utils/type_name.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tarven_utils/asset.hpp"

namespace names_test {
struct Field {
  std::optional<std::string> name() const { return std::nullopt; }
};
struct Plugin {
  virtual ~Plugin() = default;
  virtual void apply() = 0;
};
struct Plain {};
template <class T>
struct Set {};
template <class K, class V>
struct Pair {};
}  // namespace names_test

// The registered path is free text and need not resemble the C++ name.
TARVEN_TYPE_NAME(names_test::Field, "tarvensim_core::model::hfield::HField");
TARVEN_TYPE_NAME(names_test::Plugin, "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin");
TARVEN_TYPE_NAME(names_test::Plain, "a::Plain");

template <class T>
struct tarven_utils::TypeName<names_test::Set<T>>
    : tarven_utils::GenericTypeName<"tarvensim_core::pipeline::plugin_set::GenericPluginSet", T> {};
template <class K, class V>
struct tarven_utils::TypeName<names_test::Pair<K, V>> : tarven_utils::GenericTypeName<"b::Pair", K, V> {};

namespace {

using tarven_utils::type_name;

TEST(TypeName, PlainTypeIsItsRegisteredPath) {
  // Being a static_assert, this also requires the name to be a constant expression.
  static_assert(type_name<names_test::Plain>() == "a::Plain");
}

TEST(TypeName, GenericTypesComposeTheirArgumentNames) {
  struct Case {
    std::string_view actual;
    std::string_view expected;
  };
  // The cases cover a library template, an interface argument, whose registered path has no "dyn"
  // of its own, and a template nested as an argument of another.
  const Case cases[] = {
      {type_name<tarven_utils::asset::AssetSet<names_test::Field>>(),
       "tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>"},
      // An interface argument is written "dyn <path>".
      {type_name<names_test::Set<names_test::Plugin>>(),
       "tarvensim_core::pipeline::plugin_set::GenericPluginSet<dyn "
       "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin>"},
      {type_name<names_test::Pair<names_test::Plain, names_test::Set<names_test::Plain>>>(),
       "b::Pair<a::Plain, tarvensim_core::pipeline::plugin_set::GenericPluginSet<a::Plain>>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
