#pragma once

// Enumeration classes with the module's own semantics (never py::enum_): each
// member is a class attribute holding an object with an 8-bit value; objects
// convert to int, print as "Class.Member", compare equal to objects of the same
// class with the same value and to anything that converts to a 64-bit integer
// with that value, are unordered (ordering raises TypeError) and unhashable, and
// cannot be constructed from Python.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "binding_kit/recorded_class.hpp"

namespace tarvensim_python::binding_kit {

struct EnumMember {
  /// Python attribute name, e.g. "Sphere".
  const char* name;
  /// Lower-case text listed by `type_names()`, e.g. "sphere".
  const char* type_name;
};

/// One object of the enumeration class tagged `Tag`.
template <class Tag>
struct EnumValue {
  std::uint8_t value = 0;
};

/// Adds the class `class_name` with `members` (member i has value i); with
/// `type_lists`, also the static methods `types()` and `type_names()`. `extra` are the
/// class's further options (pybind11's).
template <class Tag, class... Extra>
binding_kit::class_<EnumValue<Tag>> add_enum_class(pybind11::module_& module, const char* class_name, const char* doc,
                                                   std::span<const EnumMember> members, bool type_lists,
                                                   const Extra&... extra) {
  namespace py = pybind11;
  using Value = EnumValue<Tag>;
  binding_kit::class_<Value> cls(module, class_name, doc, extra...);
  const std::string name(class_name);
  cls.def("__init__", [name](py::handle, py::args, py::kwargs) {
    PyErr_SetString(PyExc_TypeError, fmt::format("No constructor defined for {}", name).c_str());
    throw py::error_already_set();
  });
  cls.def("__int__", [](const Value& self) { return static_cast<int>(self.value); });
  const auto text = [name, members](const Value& self) {
    return fmt::format("{}.{}", name, members[self.value].name);
  };
  cls.def("__repr__", text);
  cls.def("__str__", text);
  // The value `other` stands for: an object of this class, or an integer.
  const auto other_value = [](py::handle other) -> std::optional<long long> {
    if (py::isinstance<Value>(other)) return other.cast<const Value&>().value;
    if (!PyIndex_Check(other.ptr())) return std::nullopt;
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(other.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) return std::nullopt;
    return n;
  };
  cls.def("__eq__", [other_value](const Value& self, py::handle other) -> py::object {
    const auto value = other_value(other);
    if (!value) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return py::bool_(*value == self.value);
  });
  cls.def("__ne__", [other_value](const Value& self, py::handle other) -> py::object {
    const auto value = other_value(other);
    if (!value) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return py::bool_(*value != self.value);
  });
  cls.attr("__hash__") = py::none();
  for (std::size_t i = 0; i < members.size(); ++i) {
    cls.attr(members[i].name) = py::cast(Value{static_cast<std::uint8_t>(i)});
  }
  if (type_lists) {
    // Vectors, so that signatures (and the stubs) show the element types.
    cls.def_static("types", [members] {
      std::vector<Value> out;
      for (std::size_t i = 0; i < members.size(); ++i) out.push_back(Value{static_cast<std::uint8_t>(i)});
      return out;
    }, "types()\nA new list of one object per member, in value order.");
    cls.def_static("type_names", [members] {
      std::vector<std::string> out;
      for (const EnumMember& member : members) out.emplace_back(member.type_name);
      return out;
    }, "type_names()\nThe lower-case names of the members, in value order.");
  }
  return cls;
}

}  // namespace tarvensim_python::binding_kit
