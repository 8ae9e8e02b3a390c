/*
 * Keeps one process-wide table of bound functions, filled as overloads are recorded.
 * record_overload strips the method wrapper with function_inside and files the overload under the
 * bare function; set_python_words adds a second key to the same record. record_of_function does
 * not unwrap, so its callers must pass the bare function.
 */
#include "binding_kit/function_record.hpp"

#include <deque>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

struct Records {
  /// A deque keeps each record where it is as more are added.
  std::deque<FunctionRecord> records;
  // The keys own nothing: the record's `function` and `python_words` hold the references that keep
  // these addresses from being reused.
  std::unordered_map<PyObject*, FunctionRecord*> by_function;
};

/// Never freed: the records hold Python objects, which must not be released after the
/// interpreter has ended.
Records& records() {
  static Records* const all = new Records;
  return *all;
}

}  // namespace

void record_overload(py::handle function, py::handle scope, const char* name, OverloadRecord overload) {
  if (!function) throw std::logic_error(std::string("no bound function to record: ") + name);
  PyObject* inner = function_inside(function).ptr();
  Records& all = records();
  auto found = all.by_function.find(inner);
  if (found == all.by_function.end()) {
    FunctionRecord& made = all.records.emplace_back();
    // A null scope is stored as None, so `scope` always holds an object.
    made.scope = py::reinterpret_borrow<py::object>(scope ? scope : py::none());
    made.name = name;
    made.function = py::reinterpret_borrow<py::object>(inner);
    found = all.by_function.emplace(inner, &made).first;
  }
  found->second->overloads.push_back(std::move(overload));
}

FunctionRecord* record_of_function(py::handle function) {
  const Records& all = records();
  const auto found = all.by_function.find(function.ptr());
  return found == all.by_function.end() ? nullptr : found->second;
}

py::handle function_inside(py::handle attribute) {
  if (PyInstanceMethod_Check(attribute.ptr())) return PyInstanceMethod_GET_FUNCTION(attribute.ptr());
  // The static method holds its function.
  if (PyObject_TypeCheck(attribute.ptr(), &PyStaticMethod_Type)) return attribute.attr("__func__");
  return attribute;
}

py::handle own_attribute(py::handle scope, const char* name) {
  // A type's own dictionary leaves out inherited attributes, so a method defined only on a base
  // class gives null here.
  PyObject* dict = PyType_Check(scope.ptr()) ? reinterpret_cast<PyTypeObject*>(scope.ptr())->tp_dict
                                             : PyModule_GetDict(scope.ptr());
  return PyDict_GetItemString(dict, name);
}

std::vector<FunctionRecord*> function_records() {
  std::vector<FunctionRecord*> out;
  // The pointers stay valid when more records are added, as the deque only grows at its end.
  for (FunctionRecord& record : records().records) out.push_back(&record);
  return out;
}

void set_python_words(FunctionRecord& record, py::object function) {
  // The key is taken before the move, which leaves `function` null.
  records().by_function.emplace(function.ptr(), &record);
  record.python_words = std::move(function);
}

}  // namespace tarvensim_python::binding_kit
