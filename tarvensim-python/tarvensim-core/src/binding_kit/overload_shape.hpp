#pragma once

// The parameters of one overload as pybind11 counts them, from the C++ function and the
// annotations it is bound with, computed as pybind11 computes them:
//   nargs       the C++ parameters (a method's `self` included)
//   nargs_pos   the index of `py::args`, else nargs less one for `py::kwargs`, else
//               the names before `py::kw_only()`
//   names       `self` for a method, then one per `py::arg`, when any is given

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <pybind11/pybind11.h>

#include "binding_kit/function_record.hpp"

namespace tarvensim_python::binding_kit {

namespace shape {

/// The parameter types of a callable: a function, a function pointer, a member function
/// (its object first) or an object with one call operator (a lambda).
template <class... A>
struct Parameters {
  static constexpr std::size_t count = sizeof...(A);
  static constexpr bool has_kwargs = (std::is_same_v<std::decay_t<A>, pybind11::kwargs> || ...);
  /// The index of `py::args`, or -1.
  static constexpr int args_position = [] {
    int i = 0;
    int found = -1;
    ((found = found < 0 && std::is_same_v<std::decay_t<A>, pybind11::args> ? i : found, ++i), ...);
    return found;
  }();
};

/// A call operator's parameters, without the object it is called on.
template <class Operator>
struct OperatorParameters;
template <class L, class R, class... A>
struct OperatorParameters<R (L::*)(A...)> : Parameters<A...> {};
template <class L, class R, class... A>
struct OperatorParameters<R (L::*)(A...) const> : Parameters<A...> {};
template <class L, class R, class... A>
struct OperatorParameters<R (L::*)(A...) noexcept> : Parameters<A...> {};
template <class L, class R, class... A>
struct OperatorParameters<R (L::*)(A...) const noexcept> : Parameters<A...> {};

template <class F>
struct ParametersOf : OperatorParameters<decltype(&F::operator())> {};
template <class R, class... A>
struct ParametersOf<R(A...)> : Parameters<A...> {};
template <class R, class... A>
struct ParametersOf<R(A...) noexcept> : Parameters<A...> {};
template <class R, class... A>
struct ParametersOf<R (*)(A...)> : Parameters<A...> {};
template <class R, class... A>
struct ParametersOf<R (*)(A...) noexcept> : Parameters<A...> {};
template <class R, class C, class... A>
struct ParametersOf<R (C::*)(A...)> : Parameters<C*, A...> {};
template <class R, class C, class... A>
struct ParametersOf<R (C::*)(A...) &> : Parameters<C*, A...> {};
template <class R, class C, class... A>
struct ParametersOf<R (C::*)(A...) const> : Parameters<const C*, A...> {};
template <class R, class C, class... A>
struct ParametersOf<R (C::*)(A...) const&> : Parameters<const C*, A...> {};

/// What one annotation adds (pybind11 adds `self` before the first name of a method).
inline void add_self_if_needed(OverloadRecord& record) {
  if (record.is_method && record.names.empty()) {
    record.names.emplace_back("self");
    record.defaults.push_back(false);
  }
}

inline void apply(OverloadRecord& record, const pybind11::is_method&) { record.is_method = true; }
inline void apply(OverloadRecord& record, const pybind11::arg& argument) {
  add_self_if_needed(record);
  record.names.emplace_back(argument.name);
  record.defaults.push_back(false);
}
inline void apply(OverloadRecord& record, const pybind11::arg_v& argument) {
  apply(record, static_cast<const pybind11::arg&>(argument));
  record.defaults.back() = true;
}
inline void apply(OverloadRecord& record, const pybind11::kw_only&) {
  add_self_if_needed(record);
  record.nargs_pos = static_cast<std::uint16_t>(record.names.size());
}
inline void apply(OverloadRecord& record, const pybind11::pos_only&) {
  add_self_if_needed(record);
  record.nargs_pos_only = static_cast<std::uint16_t>(record.names.size());
}
/// Any other annotation (a docstring, a policy, a name) adds nothing.
template <class Other>
void apply(OverloadRecord&, const Other&) {}

}  // namespace shape

/// The record of an overload of `F` bound with `extra`, its signature still empty.
template <class F, class... Extra>
OverloadRecord overload_shape(const Extra&... extra) {
  using P = shape::ParametersOf<std::remove_cvref_t<F>>;
  OverloadRecord record;
  record.nargs = static_cast<std::uint16_t>(P::count);
  record.has_args = P::args_position >= 0;
  record.has_kwargs = P::has_kwargs;
  record.nargs_pos = static_cast<std::uint16_t>(record.has_args ? P::args_position : P::count - P::has_kwargs);
  (shape::apply(record, extra), ...);
  return record;
}

}  // namespace tarvensim_python::binding_kit
