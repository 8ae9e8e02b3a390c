#pragma once

// The repr of the planner's result records: the class name and each field as
// `field=repr(value)`, "CollisionFailure(stage='start', first_collision=..., ...)".

#include <initializer_list>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::planner {

/// "{type name}(a=..., b=...)" of `self`, reading each of `fields` as an attribute.
std::string record_repr(pybind11::handle self, const std::vector<std::string>& fields);

/// Gives `cls` the `__repr__` of `record_repr` over `fields`.
template <class Class>
void def_record_repr(Class& cls, std::initializer_list<const char*> fields) {
  cls.def("__repr__", [names = std::vector<std::string>(fields.begin(), fields.end())](pybind11::handle self) {
    return record_repr(self, names);
  });
}

}  // namespace tarvensim_python::planner
