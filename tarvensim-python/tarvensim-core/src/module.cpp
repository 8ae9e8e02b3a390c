// The `tarvensim` extension module: start-up and top-level functions.
//
// The import function is written out rather than generated so that a failing
// start-up step raises its own exception (RuntimeError for logging) instead of a
// generic ImportError.

#include <pybind11/pybind11.h>

#include "binding_kit/fault_translation.hpp"
#include "binding_kit/fix_import.hpp"
#include "coacd/decompose.hpp"
#include "collection/disjoint_indices.hpp"
#include "data/scene_data_bindings.hpp"
#include "elements/camera/register_cameras.hpp"
#include "elements/geom/register_geometry.hpp"
#include "elements/register_devices.hpp"
#include "elements/register_elements.hpp"
#include "logging_startup.hpp"
#include "low/register.hpp"
#include "model/link.hpp"
#include "model/scene_model_bindings.hpp"
#include "model/shape.hpp"
#include "thread_pool_functions.hpp"
#include "top_level_functions.hpp"

namespace {

/// Fills the module; the first failing step ends the import with its error.
void module_body(pybind11::module_& module) {
  tarvensim_python::start_process_logging();
  tarvensim_python::binding_kit::register_fault(module);
  tarvensim_python::add_model_functions(module);
  tarvensim_python::add_thread_pool_functions(module);
  tarvensim_python::coacd::add_coacd_submodule(module);
  tarvensim_python::model::add_scene_model(module);
  tarvensim_python::data::add_scene_data(module);
  tarvensim_python::model::add_link(module);
  tarvensim_python::model::add_shape(module);
  tarvensim_python::collection::add_disjoint_indices(module);
  tarvensim_python::elements::register_elements(module);
  tarvensim_python::elements::geom::register_geometry(module);
  tarvensim_python::elements::register_devices(module);
  tarvensim_python::elements::camera::register_cameras(module);
  tarvensim_python::low::register_module(module, tarvensim_python::binding_kit::kParentName);
}

PyModuleDef module_definition;

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit_tarvensim() {
  PYBIND11_CHECK_PYTHON_VERSION
  PYBIND11_ENSURE_INTERNALS_READY
  auto module = pybind11::module_::create_extension_module("tarvensim", nullptr, &module_definition);
  try {
    // Docstrings carry their own text-signature line.
    pybind11::options options;
    options.disable_function_signatures();
    module_body(module);
    return module.release().ptr();
  } catch (pybind11::error_already_set& error) {
    error.restore();
  } catch (const pybind11::builtin_exception& error) {
    error.set_error();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  return nullptr;
}
