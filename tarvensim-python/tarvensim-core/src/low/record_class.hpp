#pragma once

// Read-only record classes of `tarvensim.low`, each declared once as a tag type
// with a table of its fields. An object holds its field values in declaration
// order; attributes are read-only, a read of a list field gives a new list
// (nested lists copied too), and the classes cannot be constructed from Python.

#include <span>
#include <utility>

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"

namespace tarvensim_python::low {

struct RecordField {
  const char* name;
  const char* doc;
  /// The field's type for the type stubs ("list[str]"), where its docstring states none.
  const char* annotation = nullptr;
};

struct RecordDecl {
  const char* name;
  const char* doc;
  std::span<const RecordField> fields;
};

/// One object of the record class tagged `Tag` (`Tag::decl` is its `RecordDecl`).
template <class Tag>
struct Record {
  pybind11::tuple values;
};

/// `value`, with every list in it copied, so a caller's change never reaches the record.
pybind11::object fresh_copy(pybind11::handle value);

/// Raises the "No constructor defined for {}" TypeError.
[[noreturn]] void refuse_record_construction(const char* name);

/// A new object of the record class `Tag` with the field values in declaration order.
template <class Tag, class... Values>
pybind11::object make_record(Values&&... values) {
  static_assert(sizeof...(Values) > 0);
  return pybind11::cast(Record<Tag>{pybind11::make_tuple(std::forward<Values>(values)...)});
}

/// Adds the record class `Tag` to `module`.
template <class Tag>
void add_record_class(pybind11::module_& module) {
  namespace py = pybind11;
  const RecordDecl& decl = Tag::decl;
  binding_kit::class_<Record<Tag>> cls(module, decl.name, decl.doc);
  cls.def("__init__", [name = decl.name](py::handle, py::args, py::kwargs) { refuse_record_construction(name); });
  py::dict annotations;
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    cls.def_property_readonly(
        decl.fields[i].name, [i](const Record<Tag>& self) { return fresh_copy(self.values[i]); }, decl.fields[i].doc);
    if (decl.fields[i].annotation != nullptr) annotations[decl.fields[i].name] = decl.fields[i].annotation;
  }
  if (!annotations.empty()) cls.attr("__annotations__") = annotations;
}

}  // namespace tarvensim_python::low
