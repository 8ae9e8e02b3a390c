// The `tarvensim` extension module: start-up and top-level functions.
//
// The import function is written out rather than generated so that a failing
// start-up step raises its own exception (RuntimeError for logging) instead of a
// generic ImportError.

#include <pybind11/pybind11.h>

#ifdef TARVENSIM_WITH_RENDER
#include "bake/bake_functions.hpp"
#endif
#include "binding_kit/class_treatment.hpp"
#include "binding_kit/fault_translation.hpp"
#include "binding_kit/fix_import.hpp"
#include "binding_kit/signal_wakeup.hpp"
#include "binding_kit/stub_records.hpp"
#include "binding_kit/unknown_name.hpp"
#include "coacd/decompose.hpp"
#include "collection/disjoint_indices.hpp"
#include "data/scene_data_bindings.hpp"
#include "elements/actuator/actuator.hpp"
#include "elements/body.hpp"
#include "elements/camera/camera.hpp"
#include "elements/camera/camera_mgr.hpp"
#include "elements/camera/camera_poses.hpp"
#include "elements/contact/contact_query.hpp"
#include "elements/contact/link_contact_forces.hpp"
#include "elements/contact/sensor_readout.hpp"
#include "elements/floating_base.hpp"
#include "elements/geom/geom.hpp"
#include "elements/geom/geom_subclasses.hpp"
#include "elements/geom/hfield.hpp"
#include "elements/geom/terrain_scanner.hpp"
#include "elements/joint.hpp"
#include "elements/keyframe.hpp"
#include "elements/mocap.hpp"
#include "elements/options.hpp"
#include "elements/report_flags.hpp"
#include "elements/scene_model_devices.hpp"
#include "elements/scene_model_elements.hpp"
#include "elements/site/site.hpp"
#include "elements/site/site_shape.hpp"
#include "logging_startup.hpp"
#include "ik/register.hpp"
#ifdef TARVENSIM_WITH_RENDER
#include "launcher/launcher_functions.hpp"
#endif
#include "low/register.hpp"
#include "model/link.hpp"
#ifndef TARVENSIM_WITH_RENDER
#include "no_viewer_stack/viewer_stack_absence.hpp"
#endif
#include "osc/register.hpp"
#include "planner/register.hpp"
#ifdef TARVENSIM_WITH_RENDER
#include "render_app/register.hpp"
#include "viewer/register.hpp"
#endif
#include "scene_descriptor_functions.hpp"
#include "model/scene_model_bindings.hpp"
#include "model/scene_model_geometry.hpp"
#include "model/shape.hpp"
#include "thread_pool_functions.hpp"
#include "top_level_functions.hpp"
#include "vsd/register.hpp"

namespace {

namespace kit = tarvensim_python::binding_kit;
namespace el = tarvensim_python::elements;

/// Fills the module in its documented order (the order of `vars(tarvensim)`): the
/// top-level functions, `coacd`, the classes of the scene-model API, the actuator
/// override errors, the query classes, `vsd`, the cameras, then `low`, `ik`, `osc` and `planner`. The first
/// failing step ends the import with its error.
void module_body(pybind11::module_& module) {
  tarvensim_python::start_process_logging();
  kit::register_fault(module);
  kit::restore_signal_wakeup_in_children();
  tarvensim_python::add_model_functions(module);
  tarvensim_python::add_thread_pool_functions(module);
#ifdef TARVENSIM_WITH_RENDER
  tarvensim_python::bake::add_bake_functions(module);
#endif
  kit::add_submodule(module, "coacd", tarvensim_python::coacd::kCoacdDoc, &tarvensim_python::coacd::fill_coacd);

  tarvensim_python::model::add_scene_model(module);
  el::add_report_flags(module);
  tarvensim_python::data::add_scene_data(module);
  el::add_options(module);
  el::add_body(module);
  tarvensim_python::model::add_link(module);
  el::geom::add_geom(module);
  el::geom::add_geom_subclasses(module);
  el::geom::add_hfield(module);
  el::add_floating_base(module);
  el::add_joint(module);
  el::add_keyframe(module);
  // The actuator classes, then the override error classes.
  el::add_actuators(module);

  el::add_site(module);
  el::add_site_shape(module);
  el::add_contact_query(module);
  el::add_mocap(module);
  tarvensim_python::model::add_shape(module);
  el::geom::add_terrain_scanner(module);
  tarvensim_python::collection::add_disjoint_indices(module);
  kit::add_submodule(module, "vsd", tarvensim_python::vsd::kVsdDoc, &tarvensim_python::fill_vsd);
  kit::add_unknown_name_types(module);
  el::camera::add_camera_mgr(module);
  el::camera::add_camera(module);
  kit::add_submodule(module, "low", tarvensim_python::low::kLowDoc, &tarvensim_python::low::fill_low);
  kit::add_submodule(module, "ik", tarvensim_python::ik::kIkDoc, &tarvensim_python::ik::fill_ik);
  kit::add_submodule(module, "osc", tarvensim_python::osc::kOscDoc, &tarvensim_python::osc::fill_osc);
  kit::add_submodule(module, "planner", tarvensim_python::planner::kPlannerDoc,
                     &tarvensim_python::planner::fill_planner);
#ifdef TARVENSIM_WITH_RENDER
  kit::add_submodule(module, "render", tarvensim_python::render_app::kRenderDoc,
                     &tarvensim_python::render_app::fill_render);
  kit::add_submodule(module, "viewer", tarvensim_python::viewer::kViewerDoc, &tarvensim_python::viewer::fill_viewer);
#endif

  // SceneModel methods that hand out or read the classes above.
  el::add_scene_model_elements();
  tarvensim_python::model::add_scene_model_geometry(module);
  el::add_scene_model_devices(module);
  el::add_sensor_readout(module);
  el::add_link_contact_forces(module);
  el::camera::add_camera_poses(module);
#ifdef TARVENSIM_WITH_RENDER
  // Last of the module's own contents, after the submodules.
  tarvensim_python::launcher::register_launcher_functions(module);
#else
  // The viewer stack's names fail with an error naming the build option.
  tarvensim_python::no_viewer_stack::add_viewer_stack_absence(module);
#endif

  kit::add_function_stubs(module);
  kit::add_member_stubs(module);
  kit::treat_classes(module);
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
