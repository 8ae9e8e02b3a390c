#pragma once

// Making the class objects of the scene-descriptor classes from their declarations.
// Include only in the group files of src/vsd/classes/, which compile each class once:
//
//   VSD_RECORD_CLASS(multibody::link::Link)
//   VSD_ENUM_CLASS(multibody::joint::JointType)

#include <array>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/class_settings.hpp"
#include "binding_kit/class_treatment.hpp"
#include "binding_kit/direct_calls.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/instance_record.hpp"
#include "binding_kit/no_argument_constructor.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "tarven_utils/fault.hpp"
#include "vsd/argument_values.hpp"
#include "vsd/class_list.hpp"
#include "vsd/class_rows.hpp"
#include "vsd/draft_conversion.hpp"
#include "vsd/draft_record.hpp"
#include "vsd/extra_members.hpp"
#include "vsd/integrator_method.hpp"
#include "vsd/keyword_constructor.hpp"
#include "vsd/native_equality.hpp"
#include "vsd/stub_annotation.hpp"

namespace tarvensim_python::vsd {

/// Sets a caught C++ error as the pending Python error (for C slots), through the
/// same translators as every bound function: a fault becomes the module's fault
/// exception, a borrow conflict RuntimeError, a Python error itself.
inline void restore_error(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (...) {
    binding_kit::detail::set_error_of_current_exception();
  }
}

/// "AlphaMode.mask" style names: upper camel case to lower snake case.
inline std::string snake_case(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (std::isupper(static_cast<unsigned char>(c))) {
      if (i > 0) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

template <class T>
struct PythonValue {
  using type = Draft<T>;
};
template <serde::DeclaredUnitEnum E>
struct PythonValue<E> {
  using type = binding_kit::EnumValue<E>;
};
template <serde::DeclaredVariantEnum E>
struct PythonValue<E> {
  using type = Wrap<E>;
};

/// The class pybind11 registered for the C++ type V, or null while it has none.
template <class V>
pybind11::handle registered_class() {
  try {
    return pybind11::type::handle_of<V>();
  } catch (const std::runtime_error&) {
    // pybind11's refusal of a type it has no class for.
    return {};
  }
}

template <class T>
pybind11::handle class_object() {
  static_assert(check_facts<T>(), "the class's table row does not match its declaration");
  static_assert(check_wrapper_facts<T>(), "a record's table row gives wrapper docstrings");
  static PyObject* cached = nullptr;
  if (cached == nullptr) {
    using Value = typename PythonValue<T>::type;
    // Another extension module (a test probe) may have made the class already.
    pybind11::handle cls = registered_class<Value>();
    if (!cls) {
      try {
        pybind11::module_ vsd = vsd_module();
        create_class<T>(vsd);
        cls = pybind11::type::handle_of<Value>();
        // A class made on first use, after the module was filled, takes its classes' steps.
        binding_kit::treat_class_made_later(cls);
      } catch (pybind11::error_already_set& error) {
        error.restore();
        PyErr_Print();
        tarven_utils::fault(fmt::format("failed to create type object for {}", kDeclaration<T>.name));
      }
    }
    // A class lives as long as the process: unlisted classes have no module
    // attribute that would keep them.
    cached = cls.inc_ref().ptr();
  }
  return cached;
}

template <serde::DeclaredRecord R>
R draft_to_native(pybind11::handle object) {
  if (!is_instance<R>(object)) binding_kit::throw_cannot_convert(object, kDeclaration<R>.name);
  return native_from_draft(object.cast<Draft<R>&>());
}

template <serde::DeclaredRecord R>
pybind11::object draft_object(const R& native) {
  class_object<R>();
  return pybind11::cast(draft_from_native(native), pybind11::return_value_policy::move);
}

/// The class documentation: "Name()\n--\n\n" and the docstring for a class built
/// without arguments, so that introspection reads the signature "()".
template <class T>
const char* class_doc() {
  static const std::string doc = [] {
    const char* given = ClassFacts<T>::doc;
    if constexpr (serde::DeclaredRecord<T>) {
      if constexpr (ClassFacts<T>::keyword_constructor) {
        return keyword_signature<T>() + (given ? given : "");
      } else {
        return fmt::format("{}()\n--\n\n{}", kDeclaration<T>.name, given ? given : "");
      }
    }
    return std::string(given ? given : "");
  }();
  return doc.empty() ? nullptr : doc.c_str();
}

// ---- record drafts ---------------------------------------------------------------------

template <serde::DeclaredRecord R>
PyObject* new_default_draft(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  try {
    binding_kit::check_no_arguments(binding_kit::heap_type_name(type), args, kwargs);
    return draft_object(R{}).release().ptr();
  } catch (...) {
    restore_error(std::current_exception());
    return nullptr;
  }
}

template <serde::DeclaredRecord R>
PyObject* new_draft_from_arguments(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  try {
    R native = record_from_arguments<R>(binding_kit::heap_type_name(type), args, kwargs);
    if constexpr (!std::is_null_pointer_v<std::remove_cv_t<decltype(ClassFacts<R>::construction_check)>>) {
      ClassFacts<R>::construction_check(native);
    }
    return draft_object(native).release().ptr();
  } catch (...) {
    restore_error(std::current_exception());
    return nullptr;
  }
}

/// The draft held by a Python object of R's class (the slot functions below are only
/// reached through that class).
template <serde::DeclaredRecord R>
Draft<R>& draft_of(PyObject* self) {
  return *binding_kit::instance_record<Draft<R>>(self);
}

/// Attribute read of field I: the slot's object, or a new object for inline values.
template <serde::DeclaredRecord R, std::size_t I>
PyObject* get_field(PyObject* self, void*) {
  try {
    Draft<R>& draft = draft_of<R>(self);
    binding_kit::SharedBorrow borrow(draft.flag);
    return FieldKind<R, I>::read(std::get<I>(draft.slots)).release().ptr();
  } catch (...) {
    restore_error(std::current_exception());
    return nullptr;
  }
}

/// Assignment of field I at the path "$.<field>"; a deletion is refused.
template <serde::DeclaredRecord R, std::size_t I>
int set_field(PyObject* self, PyObject* value, void*) {
  static constexpr auto field = tarven_utils::flat_get<I>(kDeclaration<R>.fields);
  if (value == nullptr) {
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    return -1;
  }
  try {
    Draft<R>& draft = draft_of<R>(self);
    // Declared first so that the replaced value is released after the borrow ends
    // (releasing it may run Python code that reads this draft).
    typename FieldKind<R, I>::Storage replaced{};
    {
      binding_kit::ExclusiveBorrow borrow(draft.flag);
      replaced = FieldKind<R, I>::from_py_set(value, fmt::format("$.{}", field.key));
      std::swap(std::get<I>(draft.slots), replaced);
    }
    return 0;
  } catch (...) {
    restore_error(std::current_exception());
    return -1;
  }
}

template <serde::DeclaredRecord R>
PyObject* draft_repr_slot(PyObject* self) {
  try {
    return pybind11::str(draft_repr(draft_of<R>(self))).release().ptr();
  } catch (...) {
    restore_error(std::current_exception());
    return nullptr;
  }
}

/// The native record's debug text, for records that print as their record.
template <serde::DeclaredRecord R>
PyObject* native_repr_slot(PyObject* self) {
  try {
    return pybind11::str(serde::debug_text(native_from_draft(draft_of<R>(self)))).release().ptr();
  } catch (...) {
    restore_error(std::current_exception());
    return nullptr;
  }
}

/// One attribute per field that has one, ended by the empty entry.
template <serde::DeclaredRecord R>
PyGetSetDef* field_attributes() {
  static auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    std::array<PyGetSetDef, kFieldCount<R> + 1> out{};
    std::size_t n = 0;
    auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
      static constexpr auto field = tarven_utils::flat_get<J>(kDeclaration<R>.fields);
      if constexpr (!is_hidden<R>(field.key)) {
        // The row's docstring, else the annotation the type stubs show.
        static const std::string doc = field_doc<R>(field.key) != nullptr
                                           ? std::string(field_doc<R>(field.key))
                                           : value_annotation<typename FieldAt<R, J>::value_type>() + ":";
        // Declared keys are string literals, so data() ends with a NUL.
        out[n++] = PyGetSetDef{field.key.data(), &get_field<R, J>, &set_field<R, J>, doc.c_str(), nullptr};
      }
    };
    (one(std::integral_constant<std::size_t, I>{}), ...);
    return out;
  }(std::make_index_sequence<kFieldCount<R>>{});
  return table.data();
}

/// The class's `__annotations__`: each attribute's type as a read gives it, for the
/// type stubs (the attributes' docstrings are texts of their own).
template <serde::DeclaredRecord R>
pybind11::dict field_annotations() {
  pybind11::dict out;
  tarven_utils::flat_apply(
      [&](const auto&... field) {
        ((is_hidden<R>(field.key)
              ? void()
              : void(out[pybind11::str(std::string(field.key))] =
                         value_annotation<typename std::remove_cvref_t<decltype(field)>::value_type>())),
         ...);
      },
      kDeclaration<R>.fields);
  return out;
}

template <serde::DeclaredRecord R>
void create_record_class(pybind11::module_& vsd) {
  namespace py = pybind11;
  static const std::string name(kDeclaration<R>.name);
  auto setup = [](PyHeapTypeObject* heap_type) {
    PyTypeObject& type = heap_type->ht_type;
    type.tp_new = &new_default_draft<R>;
    type.tp_init = [](PyObject*, PyObject*, PyObject*) { return 0; };
    type.tp_getset = field_attributes<R>();
    type.tp_repr = &draft_repr_slot<R>;
    if constexpr (ClassFacts<R>::keyword_constructor) type.tp_new = &new_draft_from_arguments<R>;
    if constexpr (ClassFacts<R>::record_repr) type.tp_repr = &native_repr_slot<R>;
  };
  binding_kit::class_<Draft<R>> cls(vsd, name.c_str(), class_doc<R>(), binding_kit::gc_support<Draft<R>>(+setup));
  ExtraMembers<R>::add(cls);
  cls.attr("__annotations__") = field_annotations<R>();
  binding_kit::make_final_without_weakrefs(cls);
}

// ---- plain enumerations -------------------------------------------------------------------

/// The stub record of a plain enumeration's documented members, registered when the
/// library is loaded.
template <serde::DeclaredUnitEnum E>
struct MemberStubs {
  static inline const binding_kit::EnumStubRegistration registration{
      binding_kit::EnumStub{"tarvensim.vsd", kDeclaration<E>.name.data(), ClassFacts<E>::member_docs}};
};

template <serde::DeclaredUnitEnum E>
void create_enum_class(pybind11::module_& vsd) {
  // Naming the registration makes it part of the library.
  if constexpr (!ClassFacts<E>::member_docs.empty()) static_cast<void>(&MemberStubs<E>::registration);
  static constexpr auto decl = kDeclaration<E>;
  static const std::string name(decl.name);
  static const auto members = [] {
    std::array<binding_kit::EnumMember, decl.declared_names.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      // `None` is reserved in Python.
      out[i].name = decl.declared_names[i] == "None" ? "None_" : decl.declared_names[i].data();
      out[i].type_name = "";
    }
    return out;
  }();
  // The class makes no object from Python, and without weak references one made by
  // `__new__` alone could not be told unmade (unmade_values.hpp): `__new__` refuses.
  auto setup = [](PyHeapTypeObject* heap_type) { heap_type->ht_type.tp_new = &binding_kit::refuse_construction; };
  auto cls = binding_kit::add_enum_class<E>(vsd, name.c_str(), class_doc<E>(), members, false,
                                            pybind11::custom_type_setup(+setup));
  binding_kit::make_final_without_weakrefs(cls);
}

// ---- enumerations with data ---------------------------------------------------------------

/// Constructor parameters that default to None: optionals, and sets (None is the
/// empty set).
template <class T>
inline constexpr bool kOptional = serde::Optional<T> || serde::Set<T>;

/// The constructor parameters of a variant: names, native types (`type<K>`), and for
/// struct variants the required fields first, then the optional ones (which default to
/// None).
template <class V>
struct VariantParameters;

template <class A>
struct VariantParameters<serde::UnitVariant<A>> {
  static constexpr std::size_t count = 0;
  static constexpr std::array<std::size_t, 0> order{};
  template <std::size_t K>
  static constexpr bool optional = false;
  static std::string name(std::size_t) { return {}; }
  template <std::size_t K>
  static void set(const serde::UnitVariant<A>&, A&, pybind11::handle) {}
};

template <class A, class T>
struct VariantParameters<serde::NewtypeVariant<A, T>> {
  static constexpr std::size_t count = 1;
  static constexpr std::array<std::size_t, 1> order{0};
  template <std::size_t K>
  using type = T;
  template <std::size_t K>
  static constexpr bool optional = false;
  static std::string name(std::size_t) { return "value"; }
  template <std::size_t K>
  static void set(const serde::NewtypeVariant<A, T>& v, A& alt, pybind11::handle value) {
    alt.*(v.member) = argument_value<T>(value, "value");
  }
};

template <class A, class... T>
struct VariantParameters<serde::TupleVariant<A, T...>> {
  static constexpr std::size_t count = sizeof...(T);
  static constexpr auto order = [] {
    std::array<std::size_t, sizeof...(T)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
    return out;
  }();
  template <std::size_t K>
  using type = std::tuple_element_t<K, std::tuple<T...>>;
  template <std::size_t K>
  static constexpr bool optional = false;
  static std::string name(std::size_t k) { return fmt::format("value_{}", k); }
  template <std::size_t K>
  static void set(const serde::TupleVariant<A, T...>& v, A& alt, pybind11::handle value) {
    auto member = tarven_utils::flat_get<K>(v.members);
    using M = std::remove_cvref_t<decltype(alt.*member)>;
    alt.*member = argument_value<M>(value, name(K));
  }
};

template <class A, class... F>
struct VariantParameters<serde::StructVariant<A, F...>> {
  static constexpr std::size_t count = sizeof...(F);
  static constexpr std::array<bool, sizeof...(F)> is_optional{kOptional<typename F::value_type>...};
  static constexpr auto order = [] {
    std::array<std::size_t, sizeof...(F)> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (!is_optional[i]) out[n++] = i;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (is_optional[i]) out[n++] = i;
    }
    return out;
  }();
  template <std::size_t K>
  using type = typename std::tuple_element_t<K, std::tuple<F...>>::value_type;
  template <std::size_t K>
  static constexpr bool optional = is_optional[K];
  static std::string name_of(const serde::StructVariant<A, F...>& v, std::size_t k) {
    return tarven_utils::flat_apply(
        [&](const auto&... f) {
          std::array<std::string_view, sizeof...(F)> keys{f.key...};
          return std::string(keys[k]);
        },
        v.fields);
  }
  template <std::size_t K>
  static void set(const serde::StructVariant<A, F...>& v, A& alt, pybind11::handle value) {
    const auto& field = tarven_utils::flat_get<K>(v.fields);
    using M = typename std::remove_cvref_t<decltype(field)>::value_type;
    alt.*(field.member) = argument_value<M>(value, field.key);
  }
};

template <class E, std::size_t VI>
std::string parameter_name(std::size_t k) {
  static constexpr auto variant = tarven_utils::flat_get<VI>(kDeclaration<E>.variants);
  using P = VariantParameters<std::remove_cvref_t<decltype(variant)>>;
  if constexpr (requires { P::name_of(variant, k); }) {
    return P::name_of(variant, k);
  } else {
    return P::name(k);
  }
}

template <class E, std::size_t VI, std::size_t... P>
void add_variant_constructor(binding_kit::class_<Wrap<E>>& cls, std::index_sequence<P...>) {
  namespace py = pybind11;
  static constexpr auto variant = tarven_utils::flat_get<VI>(kDeclaration<E>.variants);
  using V = std::remove_cvref_t<decltype(variant)>;
  using Params = VariantParameters<V>;
  using A = typename V::alternative;
  static const std::string method = snake_case(variant.name);
  static const std::array<std::string, sizeof...(P)> names{parameter_name<E, VI>(Params::order[P])...};
  std::string signature = method + "(";
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((signature += (K > 0 ? ", " : "") + names[K] +
                   (Params::template optional<Params::order[K]> ? "=None" : "")),
     ...);
  }(std::index_sequence<P...>{});
  static const char* const given = doc_under(ClassFacts<E>::method_docs, method);
  static const std::string doc = signature + ")" + (given != nullptr ? std::string("\n\n") + given : "");
  // Each argument is converted by argument_value; its annotation says what that takes.
  auto make = [](ArgumentOf<typename Params::template type<Params::order[P]>>... given) -> ValueOf<E> {
    [[maybe_unused]] std::array<py::handle, sizeof...(P)> values{given...};
    A alt{};
    (Params::template set<Params::order[P]>(variant, alt, values[P]), ...);
    E value;
    static_cast<serde::variant_base_t<E>&>(value).template emplace<VI>(std::move(alt));
    return wrapper_object(value);
  };
  auto argument = []<std::size_t K>(std::integral_constant<std::size_t, K>) {
    if constexpr (Params::template optional<Params::order[K]>) {
      return py::arg_v(names[K].c_str(), py::none(), "None");
    } else {
      return py::arg(names[K].c_str());
    }
  };
  (void)argument;
  cls.def_static(method.c_str(), make, argument(std::integral_constant<std::size_t, P>{})..., doc.c_str());
}

/// `value` of a wrapper: None, the datum's storage form, a tuple, or a dict by field.
template <class V>
pybind11::object variant_value(const V& variant, const typename V::alternative& alt) {
  namespace py = pybind11;
  if constexpr (V::kind == serde::VariantKind::Unit) {
    return py::none();
  } else if constexpr (V::kind == serde::VariantKind::Newtype) {
    using T = typename V::value_type;
    return Kind<T>::to_object(alt.*(variant.member));
  } else if constexpr (V::kind == serde::VariantKind::Tuple) {
    return tarven_utils::flat_apply(
        [&](auto... m) {
          return py::object(py::make_tuple(Kind<std::remove_cvref_t<decltype(alt.*m)>>::to_object(alt.*m)...));
        },
        variant.members);
  } else {
    py::dict out;
    tarven_utils::flat_apply(
        [&](const auto&... f) {
          ((out[py::str(std::string(f.key))] =
                Kind<typename std::remove_cvref_t<decltype(f)>::value_type>::to_object(alt.*(f.member))),
           ...);
        },
        variant.fields);
    return out;
  }
}

/// The type of `variant_value` for one variant: "None", the datum's, "tuple[A, B]", or
/// "dict[str, A | B]" over the field types.
template <class V>
constexpr std::string variant_value_annotation(const V& variant) {
  if constexpr (V::kind == serde::VariantKind::Unit) {
    return "None";
  } else if constexpr (V::kind == serde::VariantKind::Newtype) {
    return value_annotation<typename V::value_type>();
  } else if constexpr (V::kind == serde::VariantKind::Tuple) {
    return tarven_utils::flat_apply(
        [](auto... m) {
          using A = typename V::alternative;
          return "tuple[" +
                 joined_annotations({value_annotation<std::remove_cvref_t<decltype(std::declval<A&>().*m)>>()...}) +
                 "]";
        },
        variant.members);
  } else {
    return tarven_utils::flat_apply(
        [](const auto&... f) {
          return "dict[str, " +
                 union_annotation({value_annotation<typename std::remove_cvref_t<decltype(f)>::value_type>()...}) + "]";
        },
        variant.fields);
  }
}

/// The type of a wrapper's `value`: the union over its variants.
template <serde::DeclaredVariantEnum E>
constexpr std::string wrapper_value_annotation() {
  return tarven_utils::flat_apply(
      [](const auto&... variant) { return union_annotation({variant_value_annotation(variant)...}); },
      kDeclaration<E>.variants);
}

template <serde::DeclaredVariantEnum E, class Visit>
decltype(auto) visit_variant(const E& value, Visit&& visit) {
  static constexpr auto decl = kDeclaration<E>;
  using Base = serde::variant_base_t<E>;
  const auto& held = static_cast<const Base&>(value);
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    pybind11::object out;
    ((held.index() == I ? (out = visit(tarven_utils::flat_get<I>(decl.variants), std::get<I>(held)), true) : false),
     ...);
    return out;
  }(std::make_index_sequence<std::variant_size_v<Base>>{});
}

template <serde::DeclaredVariantEnum E>
void create_wrapper_class(pybind11::module_& vsd) {
  namespace py = pybind11;
  static constexpr auto decl = kDeclaration<E>;
  static const std::string name(decl.name);
  py::options options;
  options.disable_function_signatures();
  auto setup = [](PyHeapTypeObject* heap_type) { heap_type->ht_type.tp_new = &binding_kit::refuse_construction; };
  binding_kit::class_<Wrap<E>> cls(vsd, name.c_str(), class_doc<E>(), py::custom_type_setup(+setup));
  using Base = serde::variant_base_t<E>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (add_variant_constructor<E, I>(
         cls, std::make_index_sequence<VariantParameters<std::remove_cvref_t<decltype(
                                           tarven_utils::flat_get<I>(decl.variants))>>::count>{}),
     ...);
  }(std::make_index_sequence<std::variant_size_v<Base>>{});
  // "str: Active variant name.\n\nPossible values: \"a\", \"b\"".
  static const std::string variant_doc = tarven_utils::flat_apply(
      [](const auto&... variant) {
        std::string out = "str: Active variant name.\n\nPossible values:";
        const char* separator = " ";
        ((out += fmt::format("{}\"{}\"", separator, snake_case(variant.name)), separator = ", "), ...);
        return out;
      },
      decl.variants);
  cls.def_property_readonly(
      "variant",
      [](Wrap<E>& self) {
        binding_kit::SharedBorrow borrow(self.flag);
        return visit_variant(self.value, [](const auto& variant, const auto&) -> py::object {
          return py::str(snake_case(variant.name));
        });
      },
      variant_doc.c_str());
  auto value = [](Wrap<E>& self) -> binding_kit::TypedArgument<kAnnotationText<&wrapper_value_annotation<E>>> {
    binding_kit::SharedBorrow borrow(self.flag);
    return visit_variant(self.value, [](const auto& variant, const auto& alt) { return variant_value(variant, alt); });
  };
  if constexpr (ClassFacts<E>::value_doc != nullptr) {
    cls.def_property_readonly("value", value, ClassFacts<E>::value_doc);
  } else {
    cls.def_property_readonly("value", value);
  }
  cls.def("__repr__", [](Wrap<E>& self) {
    binding_kit::SharedBorrow borrow(self.flag);
    return serde::debug_text(self.value);
  });
  if constexpr (ClassFacts<E>::has_eq) {
    cls.def("__eq__", [](Wrap<E>& self, py::handle other) -> py::object {
      if (!is_instance<E>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
      auto& that = other.cast<Wrap<E>&>();
      binding_kit::SharedBorrow mine(self.flag);
      try {
        binding_kit::SharedBorrow theirs(that.flag);
        return py::bool_(native_equal(self.value, that.value));
      } catch (const binding_kit::BorrowConflict&) {
        return py::reinterpret_borrow<py::object>(Py_NotImplemented);
      }
    });
    cls.def("__ne__", [](py::handle self, py::handle other) -> py::object {
      // The full equality protocol (reflected __eq__, then identity), negated.
      auto equal = py::reinterpret_steal<py::object>(PyObject_RichCompare(self.ptr(), other.ptr(), Py_EQ));
      if (!equal) throw py::error_already_set();
      const int truth = PyObject_IsTrue(equal.ptr());
      if (truth < 0) throw py::error_already_set();
      return py::bool_(truth == 0);
    });
    cls.attr("__hash__") = py::none();
  }
  binding_kit::make_final_without_weakrefs(cls);
}

template <class T>
void create_class(pybind11::module_& vsd) {
  if constexpr (serde::DeclaredRecord<T>) {
    create_record_class<T>(vsd);
  } else if constexpr (serde::DeclaredUnitEnum<T>) {
    create_enum_class<T>(vsd);
  } else {
    create_wrapper_class<T>(vsd);
  }
  if constexpr (!ClassFacts<T>::registered) {
    // Made on first use, reached only through the attributes that hold its objects.
    pybind11::delattr(vsd, std::string(kDeclaration<T>.name).c_str());
  }
}

}  // namespace tarvensim_python::vsd

/// Compiles the class of a plain enumeration or wrapper (inside tarvensim_python::vsd).
#define VSD_ENUM_CLASS(T)                            \
  template void create_class<T>(pybind11::module_&); \
  template pybind11::handle class_object<T>();

/// Compiles the class of a record and its conversions.
#define VSD_RECORD_CLASS(T)                        \
  VSD_ENUM_CLASS(T)                                \
  template T draft_to_native<T>(pybind11::handle); \
  template pybind11::object draft_object<T>(const T&);

#define VSD_ENUM_CLASS_ELSEWHERE(T)                         \
  extern template void create_class<T>(pybind11::module_&); \
  extern template pybind11::handle class_object<T>();

#define VSD_RECORD_CLASS_ELSEWHERE(T)                     \
  VSD_ENUM_CLASS_ELSEWHERE(T)                             \
  extern template T draft_to_native<T>(pybind11::handle); \
  extern template pybind11::object draft_object<T>(const T&);

namespace tarvensim_python::vsd {
using namespace velkora_scene_descriptor;
VSD_ALL_CLASSES(VSD_RECORD_CLASS_ELSEWHERE, VSD_ENUM_CLASS_ELSEWHERE)
}  // namespace tarvensim_python::vsd
