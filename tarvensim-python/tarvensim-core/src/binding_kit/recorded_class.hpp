#pragma once

// Binding through the kit: `binding_kit::class_<T, ...>` is `pybind11::class_<T, ...>`
// whose methods, static methods, constructors and properties the kit records as they
// are bound (function_record.hpp); `binding_kit::def(module, ...)` does the same for a
// module's function and `binding_kit::function(...)` for a function made on its own (a
// property's accessor). Each forwards to pybind11 unchanged, so the bound functions are
// those pybind11 makes; the record adds each overload's parameters and typed signature.

#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include "binding_kit/function_record.hpp"
#include "binding_kit/overload_shape.hpp"
#include "binding_kit/typed_signature.hpp"

namespace tarvensim_python::binding_kit {

namespace recording {

/// `f` to make the signature's function from, in the value category it was given in,
/// so that both functions are made by the same code: a callable object is copied (the
/// bound function takes the original), a function or pointer is used as it is.
template <class F>
struct Copy {
  using Given = std::remove_reference_t<F>;
  using Stored = std::conditional_t<std::is_class_v<Given>, std::decay_t<F>, Given&>;
  Stored value;
  decltype(auto) get() { return static_cast<F&&>(value); }
};

template <class F>
constexpr bool is_made_function = std::is_base_of_v<pybind11::cpp_function, std::decay_t<F>>;

}  // namespace recording

/// `pybind11::cpp_function(f, extra...)`, recorded.
template <class F, class... Extra>
pybind11::cpp_function function(F&& f, const Extra&... extra) {
  recording::Copy<F> copy{f};
  OverloadRecord overload = overload_shape<F>(extra...);
  overload.signature = typed_signature(copy.get(), extra...);
  pybind11::cpp_function made(std::forward<F>(f), extra...);
  record_overload(made, pybind11::none(), "", std::move(overload));
  return made;
}

/// `module.def(name, f, extra...)`, recorded.
template <class F, class... Extra>
pybind11::module_& def(pybind11::module_& module, const char* name, F&& f, const Extra&... extra) {
  recording::Copy<F> copy{f};
  OverloadRecord overload = overload_shape<F>(pybind11::name(name), pybind11::scope(module), extra...);
  overload.signature = typed_signature(copy.get(), pybind11::name(name), pybind11::scope(module),
                                       pybind11::sibling(pybind11::none()), extra...);
  module.def(name, std::forward<F>(f), extra...);
  record_overload(own_attribute(module, name), module, name, std::move(overload));
  return module;
}

template <class T, class... Options>
class class_ : public pybind11::class_<T, Options...> {
  using Base = pybind11::class_<T, Options...>;

public:
  using Base::Base;

  template <class F, class... Extra>
  class_& def(const char* name, F&& f, const Extra&... extra) {
    recording::Copy<F> copy{f};
    OverloadRecord overload = overload_shape<F>(pybind11::is_method(*this), extra...);
    overload.signature = typed_signature(pybind11::method_adaptor<T>(copy.get()), pybind11::name(name),
                                         pybind11::is_method(*this), pybind11::sibling(pybind11::none()), extra...);
    Base::def(name, std::forward<F>(f), extra...);
    record_overload(own_attribute(*this, name), *this, name, std::move(overload));
    return *this;
  }

  /// A constructor (`pybind11::init(...)`): pybind11's constructor object defines
  /// `__init__` on the class it is given, here through `def` above, so that it is
  /// recorded as every other method is.
  template <class Init, class... Extra>
    requires(!std::is_convertible_v<Init, const char*>)
  class_& def(Init&& init, const Extra&... extra) {
    std::move(init).execute(*this, extra...);
    return *this;
  }

  template <class F, class... Extra>
  class_& def_static(const char* name, F&& f, const Extra&... extra) {
    recording::Copy<F> copy{f};
    OverloadRecord overload = overload_shape<F>(extra...);
    overload.signature = typed_signature(copy.get(), pybind11::name(name), pybind11::scope(*this),
                                         pybind11::sibling(pybind11::none()), extra...);
    Base::def_static(name, std::forward<F>(f), extra...);
    record_overload(own_attribute(*this, name), *this, name, std::move(overload));
    return *this;
  }

  template <class Getter, class... Extra>
  class_& def_property_readonly(const char* name, const Getter& fget, const Extra&... extra) {
    if constexpr (recording::is_made_function<Getter>) {
      Base::def_property_readonly(name, fget, extra...);
    } else {
      Base::def_property_readonly(name, accessor(fget), pybind11::return_value_policy::reference_internal, extra...);
    }
    return *this;
  }

  template <class Getter, class Setter, class... Extra>
  class_& def_property(const char* name, const Getter& fget, const Setter& fset, const Extra&... extra) {
    if constexpr (recording::is_made_function<Getter>) {
      Base::def_property(name, fget, setter(fset), extra...);
    } else {
      Base::def_property(name, accessor(fget), setter(fset), pybind11::return_value_policy::reference_internal,
                         extra...);
    }
    return *this;
  }

  template <class C, class D, class... Extra>
  class_& def_readonly(const char* name, const D C::*member, const Extra&... extra) {
    static_assert(std::is_same_v<C, T> || std::is_base_of_v<C, T>, "def_readonly() needs a member of the class");
    const pybind11::cpp_function fget =
        function([member](const T& c) -> const D& { return c.*member; }, pybind11::is_method(*this));
    Base::def_property_readonly(name, fget, pybind11::return_value_policy::reference_internal, extra...);
    return *this;
  }

private:
  /// A property's accessor as pybind11 makes it from a C++ callable, recorded.
  template <class F>
  static pybind11::cpp_function accessor(const F& f) {
    return function(pybind11::method_adaptor<T>(f));
  }

  template <class Setter>
  static pybind11::cpp_function setter(const Setter& fset) {
    if constexpr (std::is_null_pointer_v<Setter>) {
      return pybind11::cpp_function();
    } else if constexpr (recording::is_made_function<Setter>) {
      return fset;
    } else {
      return accessor(fset);
    }
  }
};

}  // namespace tarvensim_python::binding_kit
