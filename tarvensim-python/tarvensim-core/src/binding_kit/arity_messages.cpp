#include "binding_kit/arity_messages.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <fmt/format.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

using Dispatch = PyObject* (*)(PyObject*, PyObject*, PyObject*);

/// pybind11's dispatcher, shared by all of its functions.
Dispatch pybind11_dispatch = nullptr;

const py::detail::function_record* record_of(PyObject* capsule) {
  return static_cast<const py::detail::function_record*>(
      PyCapsule_GetPointer(capsule, py::detail::get_function_record_capsule_name()));
}

/// "SceneModel.step", or "step" for a module function.
std::string qualified_name(const py::detail::function_record& record) {
  if (!record.scope || !PyType_Check(record.scope.ptr())) return record.name;
  return fmt::format("{}.{}", std::string(py::str(record.scope.attr("__name__"))), record.name);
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

/// Whether the parameters of `record` are known by name: every parameter has its
/// record, or none has (pybind11 keeps none for a function defined without `py::arg`,
/// and names its parameters `self`, `arg0`, `arg1`, ... in its signatures). A function
/// taking *args or **kwargs is left to pybind11.
bool names_known(const py::detail::function_record& record) {
  if (record.has_args || record.has_kwargs) return false;
  return record.args.size() == record.nargs || record.args.empty();
}

/// The name of parameter `i`, as pybind11's signature shows an unnamed one.
std::string parameter_name(const py::detail::function_record& record, std::size_t i) {
  if (i < record.args.size()) return record.args[i].name;
  if (record.is_method && i == 0) return "self";
  return fmt::format("arg{}", i - (record.is_method ? 1 : 0));
}

bool has_default(const py::detail::function_record& record, std::size_t i) {
  return i < record.args.size() && record.args[i].value;
}

/// CPython's words for a call of `record` whose arguments do not fit its parameters,
/// or empty when they fit or the record lacks the names. A call without keywords
/// whose count fits is told apart before any text is made: this runs before every call.
std::string arity_message(const py::detail::function_record& record, PyObject* args, PyObject* kwargs) {
  if (!names_known(record)) return {};
  const std::size_t given = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  const std::size_t positional = record.nargs_pos;
  const bool keywords = kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0;
  if (!keywords && given <= positional) {
    std::size_t i = given;
    while (i < record.nargs && has_default(record, i)) ++i;
    if (i == record.nargs) return {};
  }
  const auto name = [&] { return qualified_name(record); };
  std::vector<bool> filled(record.nargs, false);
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
      std::size_t i = record.nargs_pos_only;
      while (i < record.nargs && parameter_name(record, i) != text) ++i;
      if (i == record.nargs) return fmt::format("{}() got an unexpected keyword argument '{}'", name(), text);
      if (filled[i]) return fmt::format("{}() got multiple values for argument '{}'", name(), text);
      filled[i] = true;
    }
  }
  if (given > positional) {
    std::size_t required = 0;
    while (required < positional && !has_default(record, required)) ++required;
    const std::string takes = required == positional ? fmt::format("{}", positional)
                                                     : fmt::format("from {} to {}", required, positional);
    return fmt::format("{}() takes {} positional argument{} but {} {} given", name(), takes,
                       positional == 1 && required == positional ? "" : "s", given, given == 1 ? "was" : "were");
  }
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < positional; ++i) {
    if (!filled[i] && !has_default(record, i)) missing.emplace_back(parameter_name(record, i));
  }
  if (!missing.empty()) {
    return fmt::format("{}() missing {} required positional argument{}: {}", name(), missing.size(),
                       missing.size() == 1 ? "" : "s", listed(missing));
  }
  for (std::size_t i = positional; i < record.nargs; ++i) {
    if (!filled[i] && !has_default(record, i)) missing.emplace_back(parameter_name(record, i));
  }
  if (!missing.empty()) {
    return fmt::format("{}() missing {} required keyword-only argument{}: {}", name(), missing.size(),
                       missing.size() == 1 ? "" : "s", listed(missing));
  }
  return {};
}

/// CPython's words for a method called on an object not of its class, or empty.
std::string self_message(const py::detail::function_record& record, PyObject* args) {
  if (!record.is_method || record.is_constructor || !record.scope || !PyType_Check(record.scope.ptr())) return {};
  if (PyTuple_GET_SIZE(args) == 0) return {};
  PyObject* self = PyTuple_GET_ITEM(args, 0);
  if (PyObject_TypeCheck(self, reinterpret_cast<PyTypeObject*>(record.scope.ptr()))) return {};
  return fmt::format("descriptor '{}' for '{}' objects doesn't apply to a '{}' object", record.name,
                     std::string(py::str(record.scope.attr("__name__"))), Py_TYPE(self)->tp_name);
}

/// Replaces pybind11's refusal, the error now set, by Python's words.
void reword_refusal(PyObject* capsule, PyObject* args, PyObject* kwargs) {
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
  const py::detail::function_record* record = record_of(capsule);
  std::string reworded;
  if (record != nullptr && record->next == nullptr) reworded = arity_message(*record, args, kwargs);
  if (record != nullptr && reworded.empty()) reworded = self_message(*record, args);
  if (reworded.empty()) reworded = message.substr(0, message.find("\n\nInvoked with:"));
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  PyErr_SetString(PyExc_TypeError, reworded.c_str());
}

/// The refusal of a call that no overload of `first` takes by its arguments' count and
/// names (the first overload's words), or whose `self` is of another class; empty when
/// some overload may take it.
std::string refusal_before_dispatch(const py::detail::function_record& first, PyObject* args, PyObject* kwargs) {
  std::string refusal = arity_message(first, args, kwargs);
  for (const py::detail::function_record* other = first.next; other != nullptr && !refusal.empty();
       other = other->next) {
    if (arity_message(*other, args, kwargs).empty()) refusal.clear();
  }
  if (refusal.empty()) refusal = self_message(first, args);
  return refusal;
}

/// A call whose arguments do not fit, or whose `self` is of another class, is refused
/// before pybind11 sees it: pybind11's refusal lists every argument's repr, which a
/// large or hostile argument makes slow, and which would then be thrown away.
PyObject* dispatch_in_python_words(PyObject* capsule, PyObject* args, PyObject* kwargs) {
  if (const py::detail::function_record* record = record_of(capsule)) {
    if (const std::string refusal = refusal_before_dispatch(*record, args, kwargs); !refusal.empty()) {
      PyErr_SetString(PyExc_TypeError, refusal.c_str());
      return nullptr;
    }
  }
  PyObject* result = nullptr;
  try {
    result = pybind11_dispatch(capsule, args, kwargs);
  } catch (py::error_already_set& error) {
    // pybind11 writes its refusal outside its own handler: a keyword whose name has no
    // UTF-8 form would end the process there.
    error.restore();
    return nullptr;
  }
  if (result == nullptr && PyErr_ExceptionMatches(PyExc_TypeError)) reword_refusal(capsule, args, kwargs);
  return result;
}

bool is_pybind11_function(PyObject* object) {
  if (!PyCFunction_Check(object)) return false;
  PyObject* self = PyCFunction_GET_SELF(object);
  return self != nullptr && PyCapsule_CheckExact(self) &&
         PyCapsule_GetName(self) == py::detail::get_function_record_capsule_name();
}

/// The function inside a class attribute: an instance method, a static method or a
/// plain function.
PyObject* function_of(PyObject* attribute) {
  if (PyInstanceMethod_Check(attribute)) return PyInstanceMethod_GET_FUNCTION(attribute);
  if (PyObject_TypeCheck(attribute, &PyStaticMethod_Type)) {
    PyObject* inner = PyObject_GetAttrString(attribute, "__func__");
    if (inner == nullptr) {
      PyErr_Clear();
      return nullptr;
    }
    Py_DECREF(inner);  // the static method holds it
    return inner;
  }
  return attribute;
}

}  // namespace

void reword_refusals_of(py::handle callable) {
  PyObject* function = function_of(callable.ptr());
  if (function == nullptr || !is_pybind11_function(function)) return;
  // The method definition pybind11 made the function from, which its record keeps.
  PyMethodDef* def = record_of(PyCFunction_GET_SELF(function))->def;
  const auto meth = reinterpret_cast<Dispatch>(reinterpret_cast<void (*)()>(def->ml_meth));
  if (meth == &dispatch_in_python_words) return;
  if (pybind11_dispatch == nullptr) pybind11_dispatch = meth;
  if (meth != pybind11_dispatch) return;
  def->ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&dispatch_in_python_words));
}

namespace {

bool is_own(py::handle object, std::string_view prefix) {
  const py::object name = py::getattr(object, "__module__", py::none());
  if (!py::isinstance<py::str>(name)) return false;
  const std::string text = py::str(name);
  return text == prefix || text.starts_with(std::string(prefix) + ".");
}

}  // namespace

void use_python_arity_messages(py::module_& module) {
  const std::string root = py::str(module.attr("__name__"));
  // The module and its submodules, walked without recursion.
  std::vector<py::object> pending{module};
  std::vector<PyObject*> seen;
  while (!pending.empty()) {
    const py::object scope = std::move(pending.back());
    pending.pop_back();
    const py::dict members = py::reinterpret_borrow<py::dict>(PyModule_GetDict(scope.ptr()));
    for (const auto& item : members) {
      PyObject* member = item.second.ptr();
      if (PyModule_Check(member)) {
        const std::string name = py::str(py::handle(member).attr("__name__"));
        if (name.starts_with(root + ".") && std::find(seen.begin(), seen.end(), member) == seen.end()) {
          seen.push_back(member);
          pending.push_back(py::reinterpret_borrow<py::object>(member));
        }
      } else if (PyType_Check(member) && is_own(member, root)) {
        if (std::find(seen.begin(), seen.end(), member) != seen.end()) continue;
        seen.push_back(member);
        const py::dict attributes = py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(member)->tp_dict);
        for (const auto& attribute : attributes) {
          reword_refusals_of(attribute.second);
        }
      } else {
        reword_refusals_of(member);
      }
    }
  }
}

}  // namespace tarvensim_python::binding_kit
