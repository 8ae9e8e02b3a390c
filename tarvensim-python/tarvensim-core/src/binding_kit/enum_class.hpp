#pragma once

// The enumeration classes of the module: each object holds one small value; the
// members are class attributes; objects convert to int, print as "Class.Member",
// compare (== and != only) with objects of their class and with integers, and are
// unhashable. Python code cannot construct them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// One member: its Python name and its lower-case type name.
struct EnumMember {
  const char* name;
  const char* type_name;
};

/// Adds the enumeration class `name` to `module`; `Record` holds `std::uint8_t value`
/// and the members take the values 0, 1, … in order. With `with_lists` the class
/// gains the static methods `types()` and `type_names()`.
template <class Record>
pybind11::class_<Record> add_enum_class(pybind11::module_& module, const char* name, const char* doc,
                                        std::span<const EnumMember> members, bool with_lists) {
  namespace py = pybind11;
  py::class_<Record> cls(module, name, doc);
  const std::string class_name = name;
  const auto member_name = [members](const Record& record) -> std::string {
    return record.value < members.size() ? members[record.value].name : std::to_string(record.value);
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    cls.attr(members[i].name) = Record{static_cast<std::uint8_t>(i)};
  }
  cls.def("__int__", [](const Record& record) { return static_cast<int>(record.value); });
  const auto repr = [class_name, member_name](const Record& record) { return class_name + "." + member_name(record); };
  cls.def("__repr__", repr);
  cls.def("__str__", repr);
  // The value of `other` to compare with: an object of this class, or anything
  // Python can use as a 64-bit integer (int, bool, NumPy integers).
  const auto other_value = [](py::handle other) -> std::optional<long long> {
    if (py::isinstance<Record>(other)) return other.cast<const Record&>().value;
    if (!PyIndex_Check(other.ptr())) return std::nullopt;
    const long long value = PyLong_AsLongLong(other.ptr());
    if (value == -1 && PyErr_Occurred()) {
      PyErr_Clear();
      return std::nullopt;
    }
    return value;
  };
  cls.def("__eq__", [other_value](const Record& self, py::handle other) -> py::object {
    const auto value = other_value(other);
    if (!value) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return py::bool_(*value == self.value);
  });
  cls.def("__ne__", [other_value](const Record& self, py::handle other) -> py::object {
    const auto value = other_value(other);
    if (!value) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return py::bool_(*value != self.value);
  });
  cls.attr("__hash__") = py::none();
  if (with_lists) {
    cls.def_static("types", [members] {
      py::list list;
      for (std::size_t i = 0; i < members.size(); ++i) list.append(Record{static_cast<std::uint8_t>(i)});
      return list;
    });
    cls.def_static("type_names", [members] {
      py::list list;
      for (const EnumMember& member : members) list.append(member.type_name);
      return list;
    });
  }
  return cls;
}

}  // namespace tarvensim_python::binding_kit
