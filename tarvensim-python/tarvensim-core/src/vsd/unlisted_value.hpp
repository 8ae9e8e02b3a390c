#pragma once

// Fields whose record class `tarvensim.vsd` does not list (`Joint.friction_damping`,
// `World.tendon_set`): a user holds such a value only as read from a draft's field,
// so a refusal names the field rather than a class the module does not offer.

#include <string_view>

#include <pybind11/pybind11.h>

namespace tarvensim_python::vsd {

/// Whether `tarvensim.vsd` has a class attribute `name`.
bool is_listed_class(std::string_view name);

/// Raises TypeError "expected a {field} value read from a draft, got {type}", the
/// field being the last name of `path` ("$.joint_tendons[0].friction_damping").
[[noreturn]] void throw_expected_field_value(pybind11::handle value, std::string_view path);

}  // namespace tarvensim_python::vsd
