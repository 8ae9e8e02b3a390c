#pragma once

// The enumeration classes of `tarvensim.low`: the shape kinds of run-time colliders,
// the integration methods, the force models and the spring parameter forms.

#include <pybind11/pybind11.h>

#include "binding_kit/enum_class.hpp"

namespace tarvensim_python::low {

struct ForceTypeTag {};
/// An object of `ForceType` (Hard 0, ForceSpring 1, AccelerationSpring 2, ImpedanceSpring 3).
using ForceTypeValue = binding_kit::EnumValue<ForceTypeTag>;

/// `ColliderShape`: values 0 to 8, with `types()` and `type_names()`.
void add_collider_shape(pybind11::module_& low);
/// `IntegrationType`: values 0 to 2.
void add_integration_type(pybind11::module_& low);
/// `ForceType`: values 0 to 3.
void add_force_type(pybind11::module_& low);
/// `SpringParamsType`: values 0 and 1.
void add_spring_params_type(pybind11::module_& low);

}  // namespace tarvensim_python::low
