#pragma once

// Values no step can use: a velocity or a control that is NaN or infinite is refused
// when it is written, not found as an unstable world after the next step.

#include <string_view>

#include <pybind11/numpy.h>

namespace tarvensim_python::binding_kit {

/// Raises ValueError "{name}[1, 3] is not finite: NaN" for the first value of `array`
/// (any strides) that is NaN or infinite, indexed as the array is ("{name} is not
/// finite: inf" for a 0-d array).
void require_finite_values(const pybind11::array_t<float>& array, std::string_view name);

}  // namespace tarvensim_python::binding_kit
