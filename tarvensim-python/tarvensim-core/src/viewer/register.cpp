/*
 * Fills one module object by handing it first to `add_launch`, then to `add_errors`.
 */
#include "viewer/register.hpp"

#include "viewer/errors.hpp"
#include "viewer/launch.hpp"

namespace tarvensim_python::viewer {

void fill_viewer(pybind11::module_& module) {
  add_launch(module);
  add_errors(module);
}

}  // namespace tarvensim_python::viewer
