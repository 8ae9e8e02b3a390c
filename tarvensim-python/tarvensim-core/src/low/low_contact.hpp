#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::low {

/// Adds the record class `LowContact` (contacts of `LowData.get_contacts`) with its `repr`.
void add_low_contact(pybind11::module_& module);

}  // namespace tarvensim_python::low
