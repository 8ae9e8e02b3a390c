#pragma once

// The per-world mass-property override setters of the Python class `Link`.

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "model/link.hpp"

namespace tarvensim_python::model {

/// Adds `set_mass_override`, `set_center_of_mass_override`, `set_inertia_override`
/// and `set_principal_inertia_override` to the class `Link`.
void add_link_overrides(binding_kit::class_<PyLink>& cls);

}  // namespace tarvensim_python::model
