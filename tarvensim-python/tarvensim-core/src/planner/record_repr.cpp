#include "planner/record_repr.hpp"

#include <fmt/format.h>

namespace py = pybind11;

namespace tarvensim_python::planner {

std::string record_repr(py::handle self, const std::vector<std::string>& fields) {
  std::vector<std::string> parts;
  parts.reserve(fields.size());
  for (const std::string& field : fields) {
    parts.push_back(fmt::format("{}={}", field, std::string(py::repr(self.attr(field.c_str())))));
  }
  return fmt::format("{}({})", std::string(py::str(py::type::handle_of(self).attr("__name__"))),
                     fmt::join(parts, ", "));
}

}  // namespace tarvensim_python::planner
