#include "binding_kit/arity_messages.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <fmt/format.h>

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/function_record.hpp"
#include "binding_kit/unmade_values.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

using Dispatch = PyObject* (*)(PyObject*, PyObject*, PyObject*);

/// "SceneModel.step", or "step" for a module function.
std::string qualified_name(const FunctionRecord& function) {
  if (!PyType_Check(function.scope.ptr())) return function.name;
  return fmt::format("{}.{}", std::string(py::str(function.scope.attr("__name__"))), function.name);
}

bool is_constructor(const FunctionRecord& function) {
  return function.name == "__init__" || function.name == "__setstate__";
}

/// "'a'", "'a' and 'b'", "'a', 'b', and 'c'", as CPython lists missing arguments.
std::string listed(const std::vector<std::string>& names) {
  std::vector<std::string> quoted;
  for (const std::string& name : names) quoted.push_back(fmt::format("'{}'", name));
  if (quoted.size() == 1) return quoted[0];
  if (quoted.size() == 2) return quoted[0] + " and " + quoted[1];
  const std::string last = quoted.back();
  quoted.pop_back();
  return fmt::format("{}, and {}", fmt::join(quoted, ", "), last);
}

/// Whether the parameters of `overload` are known by name: every parameter has its
/// name, or none has (a function defined without `py::arg`, whose parameters pybind11
/// names `self`, `arg0`, `arg1`, ...). A function taking *args or **kwargs is left to
/// pybind11.
bool names_known(const OverloadRecord& overload) {
  if (overload.has_args || overload.has_kwargs) return false;
  return overload.names.size() == overload.nargs || overload.names.empty();
}

/// The name of parameter `i`, as pybind11's signature shows an unnamed one.
std::string parameter_name(const OverloadRecord& overload, std::size_t i) {
  if (i < overload.names.size()) return overload.names[i];
  if (overload.is_method && i == 0) return "self";
  return fmt::format("arg{}", i - (overload.is_method ? 1 : 0));
}

bool has_default(const OverloadRecord& overload, std::size_t i) {
  return i < overload.defaults.size() && overload.defaults[i];
}

/// CPython's words for a call of `overload` of `function` whose arguments do not fit
/// its parameters, or empty when they fit or the record lacks the names. A call without
/// keywords whose count fits is told apart before any text is made: this runs before
/// every call.
std::string arity_message(const FunctionRecord& function, const OverloadRecord& overload, PyObject* args,
                          PyObject* kwargs) {
  if (!names_known(overload)) return {};
  const std::size_t given = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  const std::size_t positional = overload.nargs_pos;
  const bool keywords = kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0;
  if (!keywords && given <= positional) {
    std::size_t i = given;
    while (i < overload.nargs && has_default(overload, i)) ++i;
    if (i == overload.nargs) return {};
  }
  const auto name = [&] { return qualified_name(function); };
  std::vector<bool> filled(overload.nargs, false);
  for (std::size_t i = 0; i < given && i < positional; ++i) filled[i] = true;
  if (keywords) {
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t position = 0;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
      const char* text = PyUnicode_AsUTF8(key);
      if (text == nullptr) {
        PyErr_Clear();
        // A name with no UTF-8 form (a lone surrogate) names no parameter.
        return fmt::format("{}() got an unexpected keyword argument '{}'", name(), message_text(key));
      }
      std::size_t i = overload.nargs_pos_only;
      while (i < overload.nargs && parameter_name(overload, i) != text) ++i;
      if (i == overload.nargs) return fmt::format("{}() got an unexpected keyword argument '{}'", name(), text);
      if (filled[i]) return fmt::format("{}() got multiple values for argument '{}'", name(), text);
      filled[i] = true;
    }
  }
  if (given > positional) {
    std::size_t required = 0;
    while (required < positional && !has_default(overload, required)) ++required;
    const std::string takes = required == positional ? fmt::format("{}", positional)
                                                     : fmt::format("from {} to {}", required, positional);
    return fmt::format("{}() takes {} positional argument{} but {} {} given", name(), takes,
                       positional == 1 && required == positional ? "" : "s", given, given == 1 ? "was" : "were");
  }
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < positional; ++i) {
    if (!filled[i] && !has_default(overload, i)) missing.emplace_back(parameter_name(overload, i));
  }
  if (!missing.empty()) {
    return fmt::format("{}() missing {} required positional argument{}: {}", name(), missing.size(),
                       missing.size() == 1 ? "" : "s", listed(missing));
  }
  for (std::size_t i = positional; i < overload.nargs; ++i) {
    if (!filled[i] && !has_default(overload, i)) missing.emplace_back(parameter_name(overload, i));
  }
  if (!missing.empty()) {
    return fmt::format("{}() missing {} required keyword-only argument{}: {}", name(), missing.size(),
                       missing.size() == 1 ? "" : "s", listed(missing));
  }
  return {};
}

/// CPython's words for a method called on an object not of its class, or empty.
std::string self_message(const FunctionRecord& function, const OverloadRecord& overload, PyObject* args) {
  if (!overload.is_method || is_constructor(function) || !PyType_Check(function.scope.ptr())) return {};
  if (PyTuple_GET_SIZE(args) == 0) return {};
  PyObject* self = PyTuple_GET_ITEM(args, 0);
  if (PyObject_TypeCheck(self, reinterpret_cast<PyTypeObject*>(function.scope.ptr()))) return {};
  return fmt::format("descriptor '{}' for '{}' objects doesn't apply to a '{}' object", function.name,
                     std::string(py::str(function.scope.attr("__name__"))), Py_TYPE(self)->tp_name);
}

/// The refusal of an argument whose value no constructor made (unmade_values.hpp), or
/// empty when there is none: `self` of a method as CPython refuses a method called on an
/// object it does not apply to, `self` of a property's accessor as not initialized, any
/// other argument as `extract_instance` refuses it. A constructor's own `self` is unmade
/// until the constructor succeeds.
std::string unmade_refusal(const FunctionRecord& function, PyObject* args, PyObject* kwargs) {
  const OverloadRecord& first = function.overloads.front();
  const bool accessor = function.scope.is_none();
  const std::size_t given = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  for (std::size_t i = 0; i < given; ++i) {
    PyObject* value = PyTuple_GET_ITEM(args, i);
    if (!is_unmade(value)) continue;
    if (i == 0 && is_constructor(function)) continue;
    if (i == 0 && accessor) return uninitialized_message(value);
    if (i == 0 && first.is_method && PyType_Check(function.scope.ptr())) {
      return fmt::format("descriptor '{}' for '{}' objects doesn't apply to a '{}' object", function.name,
                         std::string(py::str(function.scope.attr("__name__"))), Py_TYPE(value)->tp_name);
    }
    return uninitialized_message(value, parameter_name(first, i));
  }
  if (kwargs == nullptr) return {};
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t position = 0;
  while (PyDict_Next(kwargs, &position, &key, &value)) {
    if (is_unmade(value)) return uninitialized_message(value, message_text(key));
  }
  return {};
}

/// What the function answering in Python's words holds: the record, pybind11's
/// dispatch and its `self`, and the method definition the function is made from.
struct PythonWords {
  const FunctionRecord* record;
  Dispatch dispatch;
  PyObject* pybind11_self;
  /// Whether the function is a constructor, which marks its `self` made when it succeeds.
  bool constructor;
  /// The count of positional arguments alone that its one overload certainly takes, and
  /// the class its `self` must be of (null for a function that is no method); -1 where
  /// every call is checked.
  Py_ssize_t plain_count;
  PyTypeObject* self_class;
  std::string doc;
  PyMethodDef def;
};

/// `words` for `record`'s function (pybind11's), whose refusals of calls that do not fit
/// let a call pass plainly when it gives exactly the one overload's parameters by position
/// and `self` of its class.
PythonWords* words_for(const FunctionRecord& record, PyObject* function) {
  const OverloadRecord& first = record.overloads.front();
  const bool plain = record.overloads.size() == 1 && names_known(first) && first.nargs_pos == first.nargs;
  const bool method = first.is_method && !is_constructor(record) && PyType_Check(record.scope.ptr());
  return new PythonWords{&record,
                         reinterpret_cast<Dispatch>(reinterpret_cast<void (*)()>(PyCFunction_GetFunction(function))),
                         PyCFunction_GetSelf(function),
                         is_constructor(record),
                         plain ? static_cast<Py_ssize_t>(first.nargs) : -1,
                         method ? reinterpret_cast<PyTypeObject*>(record.scope.ptr()) : nullptr,
                         {},
                         {}};
}

/// Whether the refusals before dispatch certainly let the call pass: it gives exactly the
/// one overload's parameters by position, `self` of its class, and no unmade instance
/// lives. The usual call is told so without the count of its arguments.
bool passes_plainly(const PythonWords& words, PyObject* args, PyObject* kwargs) {
  if (PyTuple_GET_SIZE(args) != words.plain_count || (kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0)) {
    return false;
  }
  if (any_unmade()) return false;
  return words.self_class == nullptr || PyObject_TypeCheck(PyTuple_GET_ITEM(args, 0), words.self_class);
}

/// Replaces pybind11's refusal, the error now set, by Python's words.
void reword_refusal(const FunctionRecord& function, PyObject* args, PyObject* kwargs) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  const auto restore = [&] { PyErr_Restore(type, value, traceback); };
  if (type != PyExc_TypeError || value == nullptr) return restore();
  const py::str text = py::reinterpret_steal<py::str>(PyObject_Str(value));
  if (!text) {
    PyErr_Clear();
    return restore();
  }
  const std::string message = text;
  const bool refused = message.find("(): incompatible function arguments.") != std::string::npos ||
                       message.find("(): incompatible constructor arguments.") != std::string::npos;
  if (!refused) return restore();
  const OverloadRecord& first = function.overloads.front();
  std::string reworded;
  if (function.overloads.size() == 1) reworded = arity_message(function, first, args, kwargs);
  if (reworded.empty()) reworded = self_message(function, first, args);
  if (reworded.empty()) reworded = message.substr(0, message.find("\n\nInvoked with:"));
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  PyErr_SetString(PyExc_TypeError, reworded.c_str());
}

/// The refusal of a call that no overload of `function` takes by its arguments' count
/// and names (the first overload's words), whose `self` is of another class, or that
/// passes an unmade instance; empty when some overload may take it.
std::string refusal_before_dispatch(const FunctionRecord& function, PyObject* args, PyObject* kwargs) {
  const OverloadRecord& first = function.overloads.front();
  std::string refusal = arity_message(function, first, args, kwargs);
  for (std::size_t i = 1; i < function.overloads.size() && !refusal.empty(); ++i) {
    if (arity_message(function, function.overloads[i], args, kwargs).empty()) refusal.clear();
  }
  if (refusal.empty()) refusal = self_message(function, first, args);
  if (refusal.empty() && any_unmade()) refusal = unmade_refusal(function, args, kwargs);
  return refusal;
}

/// A call whose arguments do not fit, whose `self` is of another class, or that passes an
/// instance whose value no constructor made, is refused before pybind11 sees it:
/// pybind11's refusal lists every argument's repr, which a large or hostile argument
/// makes slow, and which would then be thrown away; its conversion of an unmade instance
/// would read memory no constructor wrote. A constructor that succeeds marks its `self`
/// made.
PyObject* dispatch_in_python_words(PyObject* capsule, PyObject* args, PyObject* kwargs) {
  const auto* words = static_cast<const PythonWords*>(PyCapsule_GetPointer(capsule, nullptr));
  if (words == nullptr) return nullptr;
  const FunctionRecord& function = *words->record;
  if (!passes_plainly(*words, args, kwargs)) {
    if (const std::string refusal = refusal_before_dispatch(function, args, kwargs); !refusal.empty()) {
      PyErr_SetString(PyExc_TypeError, refusal.c_str());
      return nullptr;
    }
  }
  PyObject* result = nullptr;
  try {
    result = words->dispatch(words->pybind11_self, args, kwargs);
  } catch (py::error_already_set& error) {
    // pybind11 writes its refusal outside its own handler: a keyword whose name has no
    // UTF-8 form would end the process there.
    error.restore();
    return nullptr;
  }
  if (result == nullptr && PyErr_ExceptionMatches(PyExc_TypeError)) reword_refusal(function, args, kwargs);
  if (result != nullptr && words->constructor && PyTuple_GET_SIZE(args) > 0) {
    mark_made(PyTuple_GET_ITEM(args, 0));
  }
  return result;
}

/// The function answering `record`'s calls in Python's words, made on first use. It
/// calls pybind11's dispatch as CPython would call pybind11's function (whose calling
/// convention is checked here).
py::object python_words_of(FunctionRecord& record) {
  if (record.python_words) return record.python_words;
  PyObject* function = record.function.ptr();
  if (!PyCFunction_Check(function) || PyCFunction_GetFlags(function) != (METH_VARARGS | METH_KEYWORDS)) {
    throw std::logic_error("a recorded function that pybind11 did not make: " + record.name);
  }
  // Never freed: the function made from it lives as long as the process.
  PythonWords* words = words_for(record, function);
  const py::object doc = record.function.attr("__doc__");
  if (!doc.is_none()) words->doc = py::str(doc);
  words->def = PyMethodDef{record.name.c_str(),
                           reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&dispatch_in_python_words)),
                           METH_VARARGS | METH_KEYWORDS, doc.is_none() ? nullptr : words->doc.c_str()};
  const py::capsule self(static_cast<const void*>(words), nullptr, nullptr);
  const py::object module = record.function.attr("__module__");
  py::object made = py::reinterpret_steal<py::object>(PyCFunction_NewEx(&words->def, self.ptr(), module.ptr()));
  if (!made) throw py::error_already_set();
  set_python_words(record, made);
  return made;
}

/// The same kind of attribute as `attribute` around `function`.
py::object attribute_around(py::handle attribute, const py::object& function) {
  PyObject* made = PyInstanceMethod_Check(attribute.ptr())                       ? PyInstanceMethod_New(function.ptr())
                   : PyObject_TypeCheck(attribute.ptr(), &PyStaticMethod_Type) ? PyStaticMethod_New(function.ptr())
                                                                               : function.inc_ref().ptr();
  if (made == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(made);
}

}  // namespace

py::object in_python_words(py::handle attribute) {
  const py::handle function = function_inside(attribute);
  FunctionRecord* record = record_of_function(function);
  if (record == nullptr || !record->function.is(function)) return py::reinterpret_borrow<py::object>(attribute);
  return attribute_around(attribute, python_words_of(*record));
}

void use_python_arity_messages() {
  for (FunctionRecord* record : function_records()) {
    const py::handle scope = record->scope;
    if (!PyType_Check(scope.ptr()) && !PyModule_Check(scope.ptr())) continue;
    const py::handle attribute = own_attribute(scope, record->name.c_str());
    // An attribute since replaced (a direct method holds its own) is left as it is.
    if (!attribute || !function_inside(attribute).is(record->function)) continue;
    const py::object made = attribute_around(attribute, python_words_of(*record));
    if (PyObject_SetAttrString(scope.ptr(), record->name.c_str(), made.ptr()) != 0) throw py::error_already_set();
  }
}

}  // namespace tarvensim_python::binding_kit
