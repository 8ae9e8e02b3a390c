#pragma once

// The Python class `SiteShape`: the kind of shape a site is drawn with, as text.

#include <string>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

struct PySiteShape {
  std::string shape_type;
};

/// Adds `SiteShape`.
void add_site_shape(pybind11::module_& module);

}  // namespace tarvensim_python::elements
