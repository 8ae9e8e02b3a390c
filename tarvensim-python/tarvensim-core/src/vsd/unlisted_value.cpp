/*
 * Supports refusals for draft values whose class the module does not list, by looking a class name
 * up and by naming the field in the error.
 */
#include "vsd/unlisted_value.hpp"

#include <string>

#include <fmt/core.h>

#include "binding_kit/conversion_error.hpp"
#include "vsd/draft_objects.hpp"

namespace tarvensim_python::vsd {

// The view is copied into a std::string because `hasattr` needs a null-terminated name.
bool is_listed_class(std::string_view name) {
  return pybind11::hasattr(vsd_module(), std::string(name).c_str());
}

// Cuts after the last dot: "$.joint_tendons[0].friction_damping" gives "friction_damping". A path
// without a dot is used whole, and a trailing index such as "[2]" stays in the name.
void throw_expected_field_value(pybind11::handle value, std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view field = dot == std::string_view::npos ? path : path.substr(dot + 1);
  binding_kit::throw_expected(value, fmt::format("a {} value read from a draft", field));
}

}  // namespace tarvensim_python::vsd
