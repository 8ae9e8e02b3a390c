#include "binding_kit/unmade_values.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// The lazy allocation of a value that no constructor made: a conversion that does
/// not apply, which pybind11's dispatch takes as an argument of the wrong type.
[[noreturn]] void* refuse_allocation(std::size_t) { throw py::reference_cast_error(); }

void refuse_in(py::detail::type_map<py::detail::type_info*>& types, const std::string& prefix) {
  for (auto& [cpp_type, info] : types) {
    // A class's full name is "<module>.<name>" (pybind11 names heap types so).
    if (std::string_view(info->type->tp_name).starts_with(prefix)) info->operator_new = &refuse_allocation;
  }
}

}  // namespace

void refuse_unmade_values(py::module_& module) {
  const std::string prefix = std::string(py::str(module.attr("__name__"))) + ".";
  refuse_in(py::detail::get_internals().registered_types_cpp, prefix);
  refuse_in(py::detail::get_local_internals().registered_types_cpp, prefix);
}

}  // namespace tarvensim_python::binding_kit
