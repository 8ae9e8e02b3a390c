#pragma once

// An argument the kit converts itself, with the Python type that signatures (and so the
// type stubs) show for it. pybind11 hands the object over as given, whatever it is:
// the kit's converters refuse a wrong one with their own texts, as for a plain handle.

#include <algorithm>
#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// A Python type's text as a template argument: TypedArgument<"float">.
template <std::size_t N>
struct TypeText {
  char text[N]{};
  constexpr TypeText() = default;
  consteval TypeText(const char (&value)[N]) { std::copy_n(value, N, text); }
};

/// Any Python object, shown in signatures as of type `Text`.
template <TypeText Text>
class TypedArgument : public pybind11::object {
public:
  TypedArgument() = default;
  // Implicit from any handle, so that a typed argument is passed on like the handle it holds.
  TypedArgument(pybind11::handle value) : pybind11::object(value, borrowed_t{}) {}
  TypedArgument(pybind11::handle value, borrowed_t) : pybind11::object(value, borrowed_t{}) {}
  TypedArgument(pybind11::handle value, stolen_t) : pybind11::object(value, stolen_t{}) {}
  /// pybind11 takes every object: the conversion is the kit's.
  static bool check_(pybind11::handle) { return true; }
};

using SceneDataArg = TypedArgument<"tarvensim.SceneData">;
using SceneModelArg = TypedArgument<"tarvensim.SceneModel">;
using ArrayLikeArg = TypedArgument<"numpy.typing.ArrayLike">;
/// A float32 array: a result, or an output array the call fills (of the result's shape).
using Float32Array = TypedArgument<"numpy.typing.NDArray[numpy.float32]">;
using OutArrayArg = Float32Array;
using FloatArg = TypedArgument<"float">;
using IntArg = TypedArgument<"int">;
using BoolArg = TypedArgument<"bool">;
using StrArg = TypedArgument<"str">;
/// An element's name or its index.
using KeyArg = TypedArgument<"str | int">;
using IndicesArg = TypedArgument<"Sequence[int]">;
using FloatsArg = TypedArgument<"Sequence[float]">;

}  // namespace tarvensim_python::binding_kit

namespace pybind11::detail {

// The name pybind11's caster for Python objects gives the type in signatures.
template <tarvensim_python::binding_kit::TypeText Text>
struct handle_type_name<tarvensim_python::binding_kit::TypedArgument<Text>> {
  static constexpr auto name = const_name(Text.text);
};

}  // namespace pybind11::detail
